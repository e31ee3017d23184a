// Implemented in pointer.cpp, commands.cpp, entry.cpp and shutdown.cpp.
// What the menu system does with its input: pointer tracking, widget
// commands, menu entry, and the orderly shutdown.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/model.h"

// The pointer as the window reports it, relative to the presented picture,
// in window pixels: written by the window's input handlers, read by the
// tick's tracking and the spoken focus.
extern int32_t MouseX;
extern int32_t MouseY;
// MouseX and MouseY both at this value: no pointer rests over the picture,
// as on a touch screen once the finger is lifted. Nothing lies under it.
constexpr int32_t kPointerAway = INT32_MIN;
extern bool MouseDown;  // a press is pending

// Whether a point lies under a widget shown `scale` times enlarged: strictly
// inside its rectangle, every bound exclusive.
bool UnderPoint(const TMenuWidget& w, int64_t x, int64_t y, int64_t scale);
// The topmost widget under a point, the one a click there hits: the highest
// index. -1 when there is none.
int32_t TopmostAt(const std::vector<TMenuWidget>& widgets, int64_t x, int64_t y, int64_t scale);

// Marks the widgets under the pointer hovered and turns a pending press into
// a click on the topmost of them.
void TrackPointer(int32_t x, int32_t y);

// The scrollbar of the current menu that a finger going down at (x, y)
// takes hold of: the topmost widget there, when it is a scrollbar; else -1.
int32_t ScrollbarUnder(int32_t x, int32_t y);
// A finger holding that scrollbar moved to x: its value follows the finger.
// Any other widget, or none, is left alone.
void DragScrollbar(int32_t widgetIndex, int32_t x);

// Runs the command of a clicked widget (or of the widget whose hotkey was
// pressed). Says whether the menus are still those the caller held: a
// command that enters a menu may wait.
TMenusAfter RunWidgetCommand(int32_t menuIndex, int32_t widgetIndex);

// Makes a menu current and runs its entry command chain. Says whether the
// menus are still those the caller held: ticks inside a wait may have freed
// or replaced them.
TMenusAfter EnterMenu(int32_t menuIndex);

// Releases audio, writes the configuration back, frees the back buffer and
// the menus. A failing step is reported and the later steps still run.
void Shutdown();
