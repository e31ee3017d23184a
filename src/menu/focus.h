// Driving a menu without a pointer: arrows move a focus among the current
// menu's buttons, checkboxes and scrollbars, and an activation runs the
// focused widget's command as a click would. A menu nobody presses an arrow
// in behaves as if this did not exist.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/model.h"
#include "seams/window_host.h"

// The focused widget of the current menu, -1 for none. Entering a menu and
// a real pointer move clear it.
extern int32_t FocusedWidget;

// The widget an arrow moves to from `from` (-1: none focused yet), or -1
// when there is none that way. From none: the focusable widget whose centre
// has the smallest x + y. Otherwise the nearest focusable widget whose
// centre lies strictly that way, by the distance along the direction plus
// twice the distance across it; ties go to the lower index; no wrap-around.
int32_t NextFocus(const std::vector<TMenuWidget>& widgets, int32_t from, TNavigation direction);

// An arrow, while the menu takes input: left and right on a focused
// scrollbar change its value by 16 within 0 to 255; any other arrow moves
// the focus.
void MoveFocus(TNavigation direction);

// Runs the focused button's or checkbox's command as a click does (a focused
// scrollbar does nothing). Returns false when nothing is focused, so the
// caller can give the key its ordinary meaning.
bool ActivateFocus();
