// What every kind of display session offers the window tests: a screen read
// back as really shown, the real binary started on it, and the pointer and
// keys of a user. An X server and the Wayland compositors each implement it.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace window_test {

using TRgb = uint32_t;  // 0xRRGGBB

// What the screen should show at a screen position.
using TScene = std::function<TRgb(int x, int y)>;

struct TRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// A top-level window as the session shows it: an id that stays with it
// while it is shown, and where it is on the screen.
struct TShownWindow {
  unsigned long id = 0;
  TRect rect;
};

// Generous: the machine may be busy building while the tests run.
constexpr std::chrono::milliseconds kDeadline{10000};

// Waits up to the deadline for the child to end; true when it did.
bool Reap(pid_t pid, std::chrono::milliseconds deadline, int* status = nullptr);
// SIGTERM, then SIGKILL if the child has not ended within 5 seconds.
void Stop(pid_t pid);
// An argument vector for execv over args, ended by a null pointer; it
// points into args, which must outlive it.
std::vector<char*> Argv(std::vector<std::string>& args);

// A file's whole content ("" when it cannot be read).
std::string ReadWhole(const std::string& path);

class TSession;

// A child process started by a session: the binary itself, or a compositor
// that runs it as its one client. Killed with the object if still running,
// with whatever it started.
class TApp {
public:
  // inChild runs in the forked child just before it executes args[0]; it
  // sets the environment, the user and where the output goes. out and err
  // are the files the binary's stdout and stderr go to.
  TApp(std::vector<std::string> args, const std::function<void()>& inChild, std::string out,
       std::string err);
  ~TApp();
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;

  // The child's process id (negative once it was reaped).
  pid_t Pid() const { return pid_; }
  // True when the process has ended (and was reaped).
  bool Ended();

  // Polls until the session shows a window of the process; fails if it
  // ends first.
  ::testing::AssertionResult WaitForWindow(TSession& session);
  // Polls until the process ends; one that hangs is killed and fails.
  ::testing::AssertionResult WaitForExit(int& exitStatus,
                                         std::chrono::milliseconds deadline = kDeadline);

  std::string ErrorOutput() const;

private:
  std::string Ending() const;

  pid_t pid_ = -1;
  int status_ = 0;
  std::string out_, err_;
};

class TSession {
public:
  virtual ~TSession() = default;

  // Names the session in failure messages.
  virtual std::string Name() const = 0;
  // The screen as read back, in its own pixels (on a scaled output these
  // are the output's pixels, not the layout's).
  virtual TRect Screen() const = 0;
  // The screen's pixels over the area, row by row, as really shown.
  virtual std::vector<TRgb> Grab(const TRect& area) = 0;
  // What the screen shows with no window on it.
  virtual TRgb Bare() const = 0;
  // False where the compositor lives only as long as its one client, so
  // the screen cannot be read between two runs of the binary.
  virtual bool ScreenOutlivesApp() const { return true; }
  // Whether the pointer and the keyboard can be driven at all.
  virtual bool DrivesInput() const { return true; }

  // Starts the binary with "--no-dialogs [options] <folder>", its stdout and
  // stderr going to files in logDir.
  virtual std::unique_ptr<TApp> Start(const std::string& folder, const std::string& logDir,
                                      const std::vector<std::string>& options = {}) = 0;
  // The same with message boxes shown (no --no-dialogs); a session that
  // cannot show them throws.
  virtual std::unique_ptr<TApp> StartWithDialogs(const std::string& folder,
                                                 const std::string& logDir);
  // Whether the process shows a window now.
  virtual bool HasWindow(TApp& app) = 0;
  // Every top-level window shown now, the binary's and any other (a box);
  // a session that cannot list them throws.
  virtual std::vector<TShownWindow> Windows();
  // Brings one of them to the front with the keyboard, as a user does
  // through the window system; a session that cannot throws.
  virtual void BringToFront(unsigned long id);
  // The running processes of the name (as the system gives it, at most 15
  // characters) that were started in this session, however they were.
  std::vector<pid_t> ProcessesNamed(const std::string& name) const;

  // Positions are screen pixels as Grab reads them.
  virtual void MoveTo(int x, int y) = 0;
  // A held click keeps the button down 100 ms; a quick one sends the press
  // and the release back to back. Buttons count as X numbers them (1 left,
  // 2 middle, 3 right).
  virtual void Click(int x, int y, unsigned button, bool held) = 0;
  // Presses and releases the key giving the keysym (X and xkbcommon share
  // their values), with Ctrl held if asked.
  virtual void PressKey(unsigned long keysym, bool ctrl = false) = 0;
  // Gives the keyboard the XKB layout ("ara", "fr") in place of the US one,
  // as a user who types another language has it: from now on PressKey
  // presses the key that gives the keysym in that layout. A session that
  // cannot throws.
  virtual void UseLayout(const std::string& layout);

  // Whether the area of the screen (all of it by default) shows the scene
  // now, read once; a failure tells which pixels differ and what they showed.
  ::testing::AssertionResult Shows(const TScene& scene, TRect area = {});
  // Polls until the area shows the scene.
  ::testing::AssertionResult WaitForScene(const TScene& scene, TRect area = {},
                                          std::chrono::milliseconds deadline = kDeadline);
  // Polls until the whole screen shows the scene; every read before that
  // must show the bare screen, so a window that appears black, cut or in the
  // wrong place even for a moment fails.
  ::testing::AssertionResult WaitForSceneFromBare(const TScene& scene,
                                                  std::chrono::milliseconds deadline = kDeadline);

protected:
  // An entry of the environment that every program started in the session
  // inherits and no program outside it has ("DISPLAY=:3").
  virtual std::string ClientMark() const = 0;
};

}  // namespace window_test
