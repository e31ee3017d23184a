// Following an author's edits: the files a load of the menu set opened (the
// script, the text-widget files, the images, and the ones it looked for in
// vain) are polled about four times a second, and a change reloads the whole
// set between ticks while the menu takes input. A reload is a fresh load:
// tags, checkboxes and animation come as the files give them. The menu of the
// same name stays on screen, else the main menu, and no entry command runs.
// The way back ("PreviousMenu") carries over by name too: it leads to the
// menu of the name it led to, or, when the new set has none, to the main
// menu, as after a start.
// A reload that fails keeps the last good menus and writes its problems to
// stderr, one per line, as the checker does; it never ends the run.
#pragma once

#include <cstdint>

#include "os/file_stamps.h"

class TMenuWatch {
public:
  // Every this many ticks the files are polled.
  static constexpr int kTicksPerPoll = 8;

  // Watches the files the load that just ended opened.
  void Start();
  // Called every tick; polls now and then, and reloads when a file changed
  // and the menu takes input. Returns true when new menus were swapped in.
  bool Tick();
  // Polls and reloads now; the same result.
  bool PollNow();

private:
  bool Reload();

  TFileWatch files_;
  int ticks_ = 0;
};
