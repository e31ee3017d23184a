// Driving a menu without a pointer: arrows move a focus among the places of
// the current menu that a click would hit, and an activation clicks the
// focused place. A menu nobody presses an arrow in behaves as if this did
// not exist.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/model.h"
#include "seams/window_host.h"

// The focused widget of the current menu, -1 for none. Entering a menu, a
// real pointer move and a touch clear it.
extern int32_t FocusedWidget;

// A widget's centre in doubled coordinates, where a point lies under the
// widgets as a pointer does with a Scale of kDoubled.
constexpr int64_t kDoubled = 2;
int64_t CentreX2(const TMenuWidget& w);
int64_t CentreY2(const TMenuWidget& w);

// Whether the widget at `index` is a stop of the arrows. The stops are the
// buttons, checkboxes and scrollbars that are topmost at their own centre,
// the places where a click lands on them; a caption laid over an image
// button covers the button's centre and is the one stop of the two. A
// button laid over such a covered button, running the command the stop at
// its centre runs (a key label beside the caption), is part of that stop
// too: one button, one stop.
bool FocusStop(const std::vector<TMenuWidget>& widgets, size_t index);

// Whether the widget at `index` shows its hover while `focused` has the
// focus: it lies under the focused widget's centre, as it would under a
// pointer resting there. Nothing is lit when `focused` is no widget.
bool LitByFocus(const std::vector<TMenuWidget>& widgets, int32_t focused, size_t index);

// The stop an arrow moves to from `from` (-1: none focused yet), or -1 when
// there is none that way. From none: the stop whose centre has the smallest
// x + y. Otherwise the nearest stop whose centre lies strictly that way, by
// the distance along the direction plus twice the distance across it; ties
// go to the lower index; no wrap-around.
int32_t NextFocus(const std::vector<TMenuWidget>& widgets, int32_t from, TNavigation direction);

// An arrow, while the menu takes input: left and right on a focused
// scrollbar change its value by 16 within 0 to 255; any other arrow moves
// the focus.
void MoveFocus(TNavigation direction);

// Clicks the focused place: runs the command of the topmost widget at the
// focused widget's centre as a click there does (a scrollbar there does
// nothing). Returns false when nothing is focused, so the caller can give
// the key its ordinary meaning.
bool ActivateFocus();
