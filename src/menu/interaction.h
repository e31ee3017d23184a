// What the menu system does with its input: pointer tracking, widget
// commands, menu entry, and the orderly shutdown.
#pragma once

#include <cstdint>

// Marks the widgets under the pointer hovered and turns a pending press into
// a click on the topmost of them.
void TrackPointer(int32_t x, int32_t y);

// Runs the command of a clicked widget (or of the widget whose hotkey was
// pressed).
void RunWidgetCommand(int32_t menuIndex, int32_t widgetIndex);

// Makes a menu current and runs its entry command chain.
void EnterMenu(int32_t menuIndex);

// Releases audio, writes the configuration back, frees the back buffer and
// the menus. A failing step is reported and the later steps still run.
void Shutdown();
