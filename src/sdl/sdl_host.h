// The SDL side of the platform layer: the main window and its presentation,
// the 30 ms timer, the message loop, message boxes and the display. SDL's
// own headers stay inside sdl_host.cpp.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "sdl/sdl_boxes.h"
#include "sdl/presenter.h"
#include "seams/seams.h"
#include "seams/window_host.h"

// An X error about a window that is already gone ends nothing. Called
// before SDL's video starts (SDL keeps the handler it finds, and puts it
// back when its video ends, before its connections close), and again once
// it runs under X11 (the driver named), in place of SDL's own handler, which
// would first undo a changed display mode.
void ForgiveGoneWindowsBeforeVideo();
void ForgiveGoneWindowsFromNowOn(const char* driver);

// The window as it is created: at the size it will have, presented the way
// the driver suits best unless another is asked for.
struct TWindowPlan {
  int Width = 640, Height = 480;
  std::optional<TPresenterKind> Presenter;
};

class TSdlHost final : public TWindowHost,
                       public TMessagePump,
                       public TDisplay,
                       public TDialogs,
                       public TClock {
public:
  // Initialises SDL's video, timer and events and creates the hidden window
  // and its presenter. Throws EError when SDL cannot start or the driver
  // offers no way to draw into the window.
  explicit TSdlHost(const TWindowPlan& plan = {});
  ~TSdlHost() override;

  void SetEvents(TWindowEvents* events);
  // False under the headless video drivers, where no box can be shown.
  bool HasDisplay() const;
  // Dispatches events until Close() was called.
  void RunMessageLoop();

  // TWindowHost
  void SetClientSize(int width, int height) override;
  void SetColor(uint32_t pixel) override;
  void SetBorderless(bool borderless) override;
  void SetState(TWindowState state) override;
  void GetWindowSize(int& width, int& height) override;
  TClientArea ClientArea() override;
  void SetPosition(int left, int top) override;
  void SetCaption(const std::string& caption) override;
  void SetPointerHidden(bool hidden) override;
  void Show() override;
  void Close() override;
  void Present(const TBitmap& image, int x, int y, int w, int h, const TDamage& damage) override;

  // TMessagePump
  void ProcessMessages() override;
  void WaitMessage(uint32_t timeoutMs) override;

  // TDisplay
  int ScreenWidth() override;
  int ScreenHeight() override;
  void SetDisplayMode(int width, int height) override;
  void StepAside() override;
  void ComeBack() override;
  void AwaitKeysLetGo() override;

  // TDialogs: modal for the caller, which goes on after the box's OK, but
  // ticks go on meanwhile and the window's input is dropped. A close or
  // quit request (SIGTERM) takes the box down with the program.
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& caption, const std::string& text) override;
  // What puts the boxes up, on their own threads: SDL's boxes by default.
  void SetBoxShow(TBoxShow show);

  // TClock
  uint32_t GetTickCount() override;

  // How many frames reached the window (a frame equal to the one shown is
  // not sent again), and how many of them were sent whole.
  long FramesSent() const;
  long WholeFramesSent() const;
  TPresenterKind Presenter() const;
  // The window system ended the connection (a compositor that went away);
  // the message loop has ended and the run fails.
  bool WindowSystemLost() const;
  // When the first frame reached the window (the epoch before that).
  std::chrono::steady_clock::time_point FirstFrameSentAt() const;

private:
  void ShowBox(uint32_t flags, const std::string& title, const std::string& text);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};
