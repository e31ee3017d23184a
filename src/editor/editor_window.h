// Implemented in editor_window.cpp, or in editor_window_absent.cpp by a
// build without Dear ImGui.
// --edit: the menu set opened in a window of its own, the menu drawn by the
// renderer at 1:1 on the left, the selected widget's fields in a panel on
// the right. Commands never run; a click selects.
#pragma once

#include <string>

#include "seams/seams.h"

// Opens the set in the current folder on the menu named (empty: the main
// menu) and edits it until the window closes. Returns the exit status. A
// set that does not start throws its error, as a start does; after
// `exitAfterFrames` frames (0: never) the window closes as if asked to.
// With a probe, every change is checked as --check would check the set.
int RunEditor(const std::string& menuName, long exitAfterFrames = 0, TMediaProbe* probe = nullptr);
