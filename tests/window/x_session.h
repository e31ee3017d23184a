// An X server of the test's own and the real binary running in it: what the
// screen shows (read back from the server), and what a user does there with
// the pointer, its buttons and the keyboard.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace window_test {

using TRgb = uint32_t;  // 0xRRGGBB

// What the screen should show at a screen position.
using TScene = std::function<TRgb(int x, int y)>;

struct TRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Generous: the machine may be busy building while the tests run.
constexpr std::chrono::milliseconds kDeadline{10000};

// Xvfb on a display number it picks itself (so parallel runs never meet),
// with one screen of the given size, no window manager and a black root.
// The server ends with the object.
class TXServer {
public:
  TXServer(int width, int height);
  ~TXServer();
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  const std::string& DisplayName() const { return name_; }
  TRect Screen() const { return {0, 0, width_, height_}; }

  // The mapped top-level window whose _NET_WM_PID is the process, 0 while
  // there is none.
  unsigned long FindWindow(pid_t pid);

  // The screen's pixels over the area, row by row, as really shown.
  std::vector<TRgb> Grab(const TRect& area);

  // From now on, top-level windows that are mapped are reported to
  // WaitForMap as the server maps them.
  void WatchMaps();
  // Waits for the next top-level window mapped after WatchMaps; 0 when none
  // was mapped in time.
  unsigned long WaitForMap(std::chrono::milliseconds deadline = kDeadline);

  // Whether the area of the screen (all of it by default) shows the scene
  // now, read once; a failure tells which pixels differ and what they showed.
  ::testing::AssertionResult Shows(const TScene& scene, TRect area = {});
  // Polls until the area shows the scene.
  ::testing::AssertionResult WaitForScene(const TScene& scene, TRect area = {},
                                          std::chrono::milliseconds deadline = kDeadline);

  void MoveTo(int x, int y);
  // A held click keeps the button down 100 ms; a quick one sends the press
  // and the release back to back.
  void Click(int x, int y, unsigned button, bool held);
  // Presses and releases the key giving the keysym, with Ctrl held if asked.
  // A keysym the keyboard has no key for is first bound to a spare keycode.
  void PressKey(unsigned long keysym, bool ctrl = false);

private:
  unsigned char SpareKeycodeFor(unsigned long keysym);

  int width_, height_;
  pid_t pid_ = -1;
  std::string name_;
  std::string log_;
  _XDisplay* display_ = nullptr;
};

// The menushell binary started with "--no-dialogs [options] <folder>" on the server's
// display (without --no-dialogs if asked for boxes), its stdout and stderr
// going to files in logDir. Killed with the object if still running.
class TApp {
public:
  TApp(const TXServer& server, const std::string& folder, const std::string& logDir,
       const std::vector<std::string>& options = {}, bool dialogs = false);
  ~TApp();
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;

  pid_t Pid() const { return pid_; }

  // Polls until the process has a mapped window; fails if it ends first.
  ::testing::AssertionResult WaitForWindow(TXServer& server);
  // Polls until the process ends; one that hangs is killed and fails.
  ::testing::AssertionResult WaitForExit(int& exitStatus,
                                         std::chrono::milliseconds deadline = kDeadline);

  std::string ErrorOutput() const;

private:
  // True when the process has ended (and was reaped).
  bool Ended();

  pid_t pid_ = -1;
  int status_ = 0;
  std::string out_, err_;
};

}  // namespace window_test
