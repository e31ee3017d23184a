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
// Content is often updated by swapping the whole folder (a link turned to a
// new one, or a folder renamed into place): the folder's name is watched
// too, and when it comes to name another folder, that one is entered and
// loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "os/file_stamps.h"

class TMenuWatch {
public:
  // Every this many ticks the files are polled.
  static constexpr int kTicksPerPoll = 8;

  // Enters a folder (it becomes the current one and the menu set's); false
  // when it cannot.
  using TEnterFolder = std::function<bool(const std::string& folder)>;

  // Watches the files the load that just ended opened.
  void Start();
  // And the menu set folder by the name it was given, absolute with its
  // links unresolved; enter makes the folder it names now the menu set's.
  void Start(std::string folder, TEnterFolder enter);
  // Called every tick; polls now and then, and reloads when a file changed
  // and the menu takes input. Returns true when new menus were swapped in.
  bool Tick();
  // Polls and reloads now; the same result.
  bool PollNow();

private:
  bool Reload();
  bool FolderReplaced() const;

  TFileWatch files_;
  std::string folder_;
  TEnterFolder enter_;
  int ticks_ = 0;
};
