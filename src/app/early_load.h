// Loading the menu set on a worker thread while the window system, the
// renderer and the audio device start: the two need nothing from each other
// until the first frame. The configuration must have been read first (it
// names the menu script). The worker touches only the menu model, the files
// of the set and the fonts; every window call stays on the GUI thread.
#pragma once

#include <exception>
#include <thread>

class TEarlyLoad {
public:
  // Starts LoadMenus on the worker.
  TEarlyLoad();
  // Waits for the worker; a load nobody asked for any more is dropped.
  ~TEarlyLoad();
  TEarlyLoad(const TEarlyLoad&) = delete;
  TEarlyLoad& operator=(const TEarlyLoad&) = delete;

  // Waits for the load to end and throws what it threw, so that its
  // failure is reported where a load on the GUI thread would have been.
  void Finish();

private:
  // Set by the worker before it ends, so it must exist before it starts.
  std::exception_ptr failure_;
  std::thread worker_;
};
