// The command line: one set of options, read once at start and consulted
// where each matters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdl/presenter.h"

// Widgets of the menu in a screenshot drawn in a state of their own, by
// their numbers in the menu (from 0, as --check prints them).
struct TWidgetStates {
  std::vector<int32_t> Hovered;  // as the pointer over each shows it
  int32_t Focused = -1;          // as the arrows show the focus; -1: none
  std::vector<int32_t> Checked;  // checkboxes as a click leaves them

  bool Empty() const { return Hovered.empty() && Focused < 0 && Checked.empty(); }
};

struct TOptions {
  bool Dialogs = true;        // messages also in message boxes
  std::string Folder;         // the menu set; empty: the current directory
  std::string Menu;           // the menu to start on; empty: the main menu
  long ExitAfterFrames = 0;   // close in order once this many ticks presented
  bool Check = false;         // report every problem of the set and end
  std::string Screenshot;     // compose a menu into this PNG file and end
  long Ticks = 1;             // ticks composed for the screenshot
  TWidgetStates States;       // what the screenshot shows besides the idle menu
  std::string ScreenshotAll;  // compose every menu into this folder, with a contact sheet
  bool Watch = false;         // reload when a file of the set changes
  bool Edit = false;          // open the set in the editor
  std::optional<TPresenterKind> Presenter;  // how the window is drawn; empty: as the driver suits
};

extern TOptions Options;

// Reads the command line into Options. Returns an exit status when the
// command line is answered without a run (help, version: 0; a usage error,
// reported on stderr: 2), else -1.
int ParseCommandLine(int argc, const char* const* argv);

extern const char* const kUsage;
