// An X server of the test's own and the real binary running in it: what the
// screen shows (read back from the server), and what a user does there with
// the pointer, its buttons and the keyboard.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "window/session.h"

struct _XDisplay;

namespace window_test {

// A connection to an X server, whoever started it: its top-level windows,
// its root window's pixels, and XTest input.
class TXClient {
public:
  // Throws when the display cannot be opened or has no XTEST. A server
  // that lets in only its own user is joined as that user (connectAs).
  explicit TXClient(const std::string& displayName, uid_t connectAs = 0);
  ~TXClient();
  TXClient(const TXClient&) = delete;
  TXClient& operator=(const TXClient&) = delete;

  // The mapped top-level window whose _NET_WM_PID is the process (any
  // mapped top-level window for pid 0), 0 while there is none. Under a
  // window manager, the window inside its frame.
  unsigned long FindWindow(pid_t pid);
  // Whether a window manager says it manages the screen.
  bool Managed();
  std::vector<TRgb> Grab(const TRect& area);
  // The viewable children of the root window, where they are.
  std::vector<TShownWindow> Windows();
  void BringToFront(unsigned long window);
  void WatchMaps();
  unsigned long WaitForMap(std::chrono::milliseconds deadline);
  void MoveTo(int x, int y);
  void Click(int x, int y, unsigned button, bool held);
  // Presses the left button at one place, moves the pointer to another in
  // a few steps, as a hand does, and lets go there.
  void Drag(int fromX, int fromY, int toX, int toY);
  void PressKey(unsigned long keysym, bool ctrl);
  // Holds the key down as long as given, then lets it go: the server
  // repeats it meanwhile as a keyboard does.
  void HoldKey(unsigned long keysym, std::chrono::milliseconds held);
  // The window that has the keyboard focus (0: none, 1: the pointer's).
  unsigned long FocusedWindow();
  // Asks the window to close as a window manager's close button does: a
  // WM_DELETE_WINDOW client message.
  void AskToClose(unsigned long window);

private:
  unsigned char SpareKeycodeFor(unsigned long keysym);

  _XDisplay* display_ = nullptr;
};

// Xvfb on a display number it picks itself (so parallel runs never meet),
// with one screen of the given size, no window manager and a black root.
// The server ends with the object.
class TXServer final : public TSession {
public:
  TXServer(int width, int height);
  ~TXServer() override;
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  const std::string& DisplayName() const { return name_; }

  std::string Name() const override { return name_; }
  TRect Screen() const override { return {0, 0, width_, height_}; }
  std::vector<TRgb> Grab(const TRect& area) override;
  TRgb Bare() const override { return 0x000000; }

  // The binary runs on this display through SDL's x11 driver.
  std::unique_ptr<TApp> Start(const std::string& folder, const std::string& logDir,
                              const std::vector<std::string>& options = {}) override;
  // The same with message boxes shown (no --no-dialogs).
  std::unique_ptr<TApp> StartWithDialogs(const std::string& folder,
                                         const std::string& logDir) override;
  bool HasWindow(TApp& app) override { return app.Pid() > 0 && FindWindow(app.Pid()) != 0; }
  std::vector<TShownWindow> Windows() override { return client_->Windows(); }
  // Raised and focused: with no window manager, nobody else stacks them.
  void BringToFront(unsigned long id) override { client_->BringToFront(id); }

  // The mapped top-level window whose _NET_WM_PID is the process, 0 while
  // there is none.
  unsigned long FindWindow(pid_t pid) { return client_->FindWindow(pid); }

  // From now on, top-level windows that are mapped are reported to
  // WaitForMap as the server maps them.
  void WatchMaps();
  // Waits for the next top-level window mapped after WatchMaps; 0 when none
  // was mapped in time.
  unsigned long WaitForMap(std::chrono::milliseconds deadline = kDeadline);

  // Starts a window manager (openbox) on the display, which frames, stacks
  // and focuses the windows from now on, and waits until it manages the
  // screen; it ends with the server. Throws when it cannot start.
  void RunWindowManager();
  // Sends the key as remote controls and on-screen keyboards do: through
  // xdotool's "key --window", an event sent to the window (XSendEvent)
  // unless that window has the focus. keyName is xdotool's name ("g").
  void SendKeyTo(unsigned long window, const std::string& keyName);

  void HoldKey(unsigned long keysym, std::chrono::milliseconds held) {
    client_->HoldKey(keysym, held);
  }

  unsigned long FocusedWindow() { return client_->FocusedWindow(); }
  void AskToClose(unsigned long window) { client_->AskToClose(window); }

  void MoveTo(int x, int y) override;
  void Click(int x, int y, unsigned button, bool held) override;
  void Drag(int fromX, int fromY, int toX, int toY) { client_->Drag(fromX, fromY, toX, toY); }
  // A keysym the keyboard has no key for is first bound to a spare keycode.
  void PressKey(unsigned long keysym, bool ctrl = false) override;
  // Through setxkbmap, as a desktop's keyboard settings do.
  void UseLayout(const std::string& layout) override;

protected:
  std::string ClientMark() const override { return "DISPLAY=" + name_; }

private:
  std::unique_ptr<TApp> Run(std::vector<std::string> options, const std::string& folder,
                            const std::string& logDir);

  int width_, height_;
  pid_t pid_ = -1;
  pid_t manager_ = -1;
  std::string name_;
  std::string log_;
  std::unique_ptr<TXClient> client_;
};

}  // namespace window_test
