// Implemented in editor_window.cpp, or in editor_window_absent.cpp by a
// build without Dear ImGui.
// --edit: the menu set opened in a window of its own, the menu drawn by the
// renderer at 1:1 on the left, the selected widget's fields in a panel on
// the right. Commands never run; a click selects.
#pragma once

#include <cstdint>
#include <string>

#include "seams/seams.h"

struct TEditorRun {
  std::string Menu;          // the menu shown first; empty: the main menu
  long ExitAfterFrames = 0;  // close as if asked to after this many frames (0: never)
  std::string Screenshot;    // write the window's picture here instead, and close
  long Ticks = 1;            // ticks of animation before that picture
  int32_t Select = -1;       // the widget selected in it
};

// Opens the set in the current folder and edits it until the window closes.
// Returns the exit status: 1 when the set never loaded. A set that does not
// load shows why in the window, with the check's findings, and is loaded
// again as its files change; a menu name it does not have opens the main
// menu. With a probe, every change is checked as --check would check the
// set. With --exit-after-frames, how long the first frame took and how long
// input took to be shown are told on stderr at the end.
int RunEditor(const TEditorRun& run, TMediaProbe* probe = nullptr);
