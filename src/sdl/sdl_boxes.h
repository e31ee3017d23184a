// Message boxes that leave the menu running: each box is shown by SDL on a
// thread of its own while the GUI thread goes on ticking with the window's
// input dropped, and no box outlives the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "seams/window_host.h"

struct SDL_Window;

struct TBoxRequest {
  uint32_t flags = 0;  // SDL_MESSAGEBOX_ERROR, _INFORMATION
  std::string title, text;  // UTF-8
  SDL_Window* parent = nullptr;
};

// Puts a box up on the calling thread and returns once it is gone.
using TBoxShow = std::function<void(const TBoxRequest&)>;

// SDL's own box with an OK button.
void ShowSdlBox(const TBoxRequest& request);

// One box on a thread of its own. On Linux a box is a process that the
// thread forks (SDL's X11 box, or the helper program SDL runs on Wayland);
// that process dies when the thread that forked it ends, and so when the
// program ends in any way, even by SIGKILL. On Windows a box is a window of
// the thread, which dies with the process.
class TBoxThread {
public:
  // Starts showing the box. On Linux it returns once the box's process has
  // been forked (or the box has gone without one), so that the GUI thread
  // is not inside SDL or Xlib while the fork copies their state.
  TBoxThread(TBoxShow show, TBoxRequest request);
  // Takes the box down if it is still up, then waits for its thread.
  ~TBoxThread();
  TBoxThread(const TBoxThread&) = delete;
  TBoxThread& operator=(const TBoxThread&) = delete;

  // Whether the box has gone (its OK, a close, or it could not be shown).
  bool Closed() const;
  // Takes the box down as if it had been closed by hand.
  void Close();

  struct TState;

private:
  std::shared_ptr<TState> state_;
  std::thread thread_;
};

// The window's events while a box is up (or while a program's start waits
// for keys to be let go): ticks, close requests, a new drawing area and the
// window's showing go on to the form; pointer, keys, text and pads reach
// nobody.
class TInputDrop final : public TWindowEvents {
public:
  explicit TInputDrop(TWindowEvents& form) : form_(form) {}
  void OnTick() override { form_.OnTick(); }
  void OnCloseRequest() override { form_.OnCloseRequest(); }
  void OnQuitRequest() override { form_.OnQuitRequest(); }
  void OnMouseMove(int, int) override {}
  void OnMouseDown(int, int, int) override {}
  void OnMouseUp(int, int, int) override {}
  void OnKeyPress(uint8_t) override {}
  void OnNavigate(TNavigation) override {}
  void OnActivate(uint8_t) override {}
  void OnClientArea(const TClientArea& area) override { form_.OnClientArea(area); }
  void OnShown() override { form_.OnShown(); }

private:
  TWindowEvents& form_;
};
