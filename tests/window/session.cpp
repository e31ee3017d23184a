// The parts every kind of session shares: comparing what the screen shows
// with the expected scene, and the child process of the binary with its
// window, its exit and its output.
#include "window/session.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace window_test {

namespace {

using Clock = std::chrono::steady_clock;
// The pause between two looks at a screen or a process; a wait can overrun its deadline by about
// this much plus one look.
constexpr std::chrono::milliseconds kPoll{20};

std::string Hex(TRgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", c & 0xFFFFFFu);
  return text;
}

// Empty when the pixels read over the area show the scene, else which
// pixels differ and what they showed.
std::string Mismatch(const TScene& scene, const TRect& area, const std::vector<TRgb>& pixels) {
  // A failed Grab gives an empty vector. The size check also keeps every index computed below
  // within pixels.
  if (pixels.size() != static_cast<size_t>(area.w) * static_cast<size_t>(area.h))
    return "nothing could be read from the screen";
  long wrong = 0;
  // The box of differing pixels starts inside out, so the first one sets all four sides: over 640
  // x 480 at (0,0) it starts at x0 = 640, x1 = -1, and a difference at (5,7) makes both 5.
  int x0 = area.x + area.w, y0 = area.y + area.h, x1 = -1, y1 = -1;
  std::string first;
  for (int y = 0; y < area.h; ++y) {
    for (int x = 0; x < area.w; ++x) {
      const int sx = area.x + x, sy = area.y + y;
      const TRgb want = scene(sx, sy);
      // The scene is asked at screen positions, but pixels starts at the area's own corner, hence
      // sx and sy for one and x and y for the other.
      const TRgb got =
          pixels[static_cast<size_t>(y) * static_cast<size_t>(area.w) + static_cast<size_t>(x)];
      if (want == got) continue;
      if (++wrong == 1)
        first = "(" + std::to_string(sx) + "," + std::to_string(sy) + ") expected " + Hex(want) +
                ", saw " + Hex(got);
      x0 = std::min(x0, sx);
      y0 = std::min(y0, sy);
      x1 = std::max(x1, sx);
      y1 = std::max(y1, sy);
    }
  }
  if (wrong == 0) return "";
  const auto at = [&](int x, int y) {
    return Hex(pixels[static_cast<size_t>(y - area.y) * static_cast<size_t>(area.w) +
                      static_cast<size_t>(x - area.x)]);
  };
  return std::to_string(wrong) + " of " + std::to_string(area.w * area.h) +
         " pixels differ, all within (" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" +
         std::to_string(x1) + "," + std::to_string(y1) + "); first at " + first + "; last at (" +
         std::to_string(x1) + "," + std::to_string(y1) + ") saw " + at(x1, y1);
}

}  // namespace

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

bool Reap(pid_t pid, std::chrono::milliseconds deadline, int* status) {
  const auto end = Clock::now() + deadline;
  int s = 0;
  // With WNOHANG, waitpid gives 0 only while the child runs. An error, such as a child already
  // reaped, also leaves the loop and counts as ended, with s still 0.
  while (waitpid(pid, &s, WNOHANG) == 0) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (status) *status = s;
  return true;
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  // A successful Reap has already collected the child. Otherwise SIGKILL, which cannot be caught,
  // is followed by a blocking wait so that no zombie stays behind.
  if (!Reap(pid, std::chrono::seconds(5))) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // Copies until the end of the stream rather than by file size, because the /proc files that
  // ProcessesNamed reads report a size of 0.
  s << in.rdbuf();
  return s.str();
}

::testing::AssertionResult TSession::Shows(const TScene& scene, TRect area) {
  // The default area has no size and stands for the whole screen.
  if (area.w <= 0 || area.h <= 0) area = Screen();
  const std::string mismatch = Mismatch(scene, area, Grab(area));
  if (mismatch.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen of " << Name() << ": " << mismatch;
}

::testing::AssertionResult TSession::WaitForScene(const TScene& scene, TRect area,
                                                  std::chrono::milliseconds deadline) {
  if (area.w <= 0 || area.h <= 0) area = Screen();
  const auto end = Clock::now() + deadline;
  for (;;) {
    // The comparison comes before the deadline check, so at least one read is made and a match
    // found by a slow last read still passes.
    const std::string last = Mismatch(scene, area, Grab(area));
    if (last.empty()) return ::testing::AssertionSuccess();
    if (Clock::now() > end)
      return ::testing::AssertionFailure() << "the screen of " << Name() << " did not show the "
                                           << "expected picture within " << deadline.count()
                                           << " ms: " << last;
    std::this_thread::sleep_for(kPoll);
  }
}

::testing::AssertionResult TSession::WaitForSceneFromBare(const TScene& scene,
                                                          std::chrono::milliseconds deadline) {
  const TRect area = Screen();
  const TRgb bare = Bare();
  const TScene empty = [bare](int, int) { return bare; };
  const auto end = Clock::now() + deadline;
  for (int read = 1;; ++read) {
    // One read serves both comparisons. With two, the window could appear in between and a correct
    // start would be judged from two different moments.
    const std::vector<TRgb> pixels = Grab(area);
    const std::string last = Mismatch(scene, area, pixels);
    if (last.empty()) return ::testing::AssertionSuccess();
    // An empty read proves nothing about the screen, so polling goes on; only pixels that were
    // read and match neither scene fail at once.
    if (!pixels.empty() && !Mismatch(empty, area, pixels).empty())
      return ::testing::AssertionFailure()
             << "the screen of " << Name() << " showed neither the bare screen nor the "
             << "expected picture (read " << read << " since the start): " << last;
    if (Clock::now() > end)
      return ::testing::AssertionFailure() << "the screen of " << Name() << " did not show the "
                                           << "expected picture within " << deadline.count()
                                           << " ms: " << last;
    std::this_thread::sleep_for(kPoll);
  }
}

// This and the three methods below are optional abilities. A session that has one overrides it;
// elsewhere the call throws, so a test cannot carry on as if the action had happened.
std::unique_ptr<TApp> TSession::StartWithDialogs(const std::string&, const std::string&) {
  throw std::logic_error(Name() + " shows no message boxes to the tests");
}

std::vector<TShownWindow> TSession::Windows() {
  throw std::logic_error(Name() + " cannot list its windows to the tests");
}

void TSession::BringToFront(unsigned long) {
  throw std::logic_error(Name() + " cannot bring a window to the front for the tests");
}

void TSession::UseLayout(const std::string& layout) {
  throw std::logic_error(Name() + " cannot give its keyboard the layout " + layout);
}

std::vector<pid_t> TSession::ProcessesNamed(const std::string& name) const {
  const std::string mark = ClientMark();
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only names that are numbers throughout are processes: "self" gives 0, and "12ab" stops at
    // the a.
    if (pid <= 0 || *end != '\0') continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    std::string comm = ReadWhole(folder + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm != name) continue;
    // A zombie has ended; only its parent has yet to hear of it.
    const std::string stat = ReadWhole(folder + "/stat");
    // The line reads like "42 (name) S 1", and the name may itself hold spaces or brackets, so the
    // last bracket is sought and the state is two characters after it. A process that has gone
    // since the listing gives no text and is skipped.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
    // The environment's entries end with a zero byte each.
    const std::string environment = ReadWhole(folder + "/environ");
    size_t start = 0;
    while (start < environment.size()) {
      size_t stop = environment.find('\0', start);
      if (stop == std::string::npos) stop = environment.size();
      // Whole entries are compared, so the mark DISPLAY=:3 does not match DISPLAY=:31.
      if (environment.compare(start, stop - start, mark) == 0) {
        found.push_back(static_cast<pid_t>(pid));
        break;
      }
      start = stop + 1;
    }
  }
  closedir(proc);
  return found;
}

TApp::TApp(std::vector<std::string> args, const std::function<void()>& inChild, std::string out,
           std::string err)
    : out_(std::move(out)), err_(std::move(err)) {
  std::vector<char*> argv = Argv(args);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A group of its own: a compositor's client and XWayland end with it.
    setpgid(0, 0);
    // Runs after the group is set and before execv, so what it changes in the environment, the
    // user and the open files carries over to the program.
    inChild();
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit then ends the child without running the exit handlers
    // or flushing the stream buffers it copied from the test.
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    _exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("cannot fork");
}

TApp::~TApp() {
  if (pid_ > 0 && !Ended()) {
    // A negative number addresses the whole process group made in the constructor. Only the child
    // itself can be waited for here.
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// The sign of pid_ is the state: 4242 while running, -4242 once reaped. Later calls then return
// true without another waitpid, which could give the status no second time, so it is kept in
// status_.
bool TApp::Ended() {
  if (pid_ <= 0) return true;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  status_ = status;
  pid_ = -pid_;  // reaped; the number may be reused
  return true;
}

std::string TApp::Ending() const {
  // Meaningful only after Ended has returned true. Without WUNTRACED a reaped child has either
  // exited or died by a signal, so two cases are enough.
  return WIFEXITED(status_) ? "exit status " + std::to_string(WEXITSTATUS(status_))
                            : "signal " + std::to_string(WTERMSIG(status_));
}

::testing::AssertionResult TApp::WaitForWindow(TSession& session) {
  const auto end = Clock::now() + kDeadline;
  for (;;) {
    // Asked first in each round, so a crash at the start is reported with its ending and stderr
    // instead of using up the deadline.
    if (Ended())
      return ::testing::AssertionFailure() << "menushell ended (" << Ending()
                                           << ") without showing a window; stderr:\n"
                                           << ErrorOutput();
    if (session.HasWindow(*this)) return ::testing::AssertionSuccess();
    if (Clock::now() > end)
      return ::testing::AssertionFailure()
             << "menushell showed no window within " << kDeadline.count() << " ms; stderr:\n"
             << ErrorOutput();
    std::this_thread::sleep_for(kPoll);
  }
}

::testing::AssertionResult TApp::WaitForExit(int& exitStatus, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!Ended()) {
    if (Clock::now() > end) {
      // The kill needs pid_ still positive, so that -pid_ names the group. The sign is turned only
      // after the wait, and the destructor then leaves the process alone.
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -pid_;
      return ::testing::AssertionFailure()
             << "menushell did not end within " << deadline.count() << " ms; stderr:\n"
             << ErrorOutput();
    }
    std::this_thread::sleep_for(kPoll);
  }
  if (!WIFEXITED(status_))
    return ::testing::AssertionFailure() << "menushell was ended by signal "
                                         << WTERMSIG(status_) << "; stderr:\n"
                                         << ErrorOutput();
  // Set only after a normal exit; on a timeout or a signal the caller's variable keeps its old
  // value.
  exitStatus = WEXITSTATUS(status_);
  return ::testing::AssertionSuccess();
}

// Reads the file afresh on each call, so while the process runs this is what has been written so
// far.
std::string TApp::ErrorOutput() const { return ReadWhole(err_); }

}  // namespace window_test
