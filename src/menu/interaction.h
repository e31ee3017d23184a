// What the menu system does with its input: pointer tracking, widget
// commands, menu entry, and the orderly shutdown.
#pragma once

#include <cstdint>

#include "menu/model.h"

// Marks the widgets under the pointer hovered and turns a pending press into
// a click on the topmost of them.
void TrackPointer(int32_t x, int32_t y);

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
