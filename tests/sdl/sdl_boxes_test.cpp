// Boxes on threads of their own, with stand-ins that fork as SDL's do on Linux
// (X11: a copy of the program; Wayland: a helper program): the process dies
// with its thread or when taken down, and meanwhile the host drops input.
#ifndef _WIN32

#include "sdl/sdl_boxes.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "sdl/sdl_host.h"

namespace {

// What a stand-in box's process does once forked.
enum class TBoxKind {
  Copy,    // stays a copy of the program, as SDL's X11 box does
  Helper,  // runs another program, as SDL's Wayland box runs its helper
};

// A pipe on which a forked child reports one number.
class TReport {
public:
  TReport() { EXPECT_EQ(pipe(fds_), 0); }
  ~TReport() {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  // In the child: async-signal-safe.
  void Send(int value) const {
    [[maybe_unused]] const ssize_t n = write(fds_[1], &value, sizeof value);
  }
  // In the parent once the child is forked, so that a child that dies
  // before it reports ends the read.
  void Forked() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  // -1 when the child died first.
  int Receive() const {
    int value = -1;
    return read(fds_[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value) ? value : -1;
  }

private:
  int fds_[2] = {-1, -1};
};

int DeathSignal() {
  int signal = -1;
  prctl(PR_GET_PDEATHSIG, &signal);
  return signal;
}

// Forks a child that reports the signal it gets when its forking thread
// ends, then waits for its end or runs the helper program.
pid_t ForkBox(TBoxKind kind, TReport& report) {
  const pid_t pid = fork();
  if (pid != 0) {
    report.Forked();
    return pid;
  }
  report.Send(DeathSignal());
  if (kind == TBoxKind::Helper) execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
  for (;;) pause();
}

// A box that stays up until its process is killed; `whileUp` runs on the
// box's thread once the process has reported.
struct TStandInBox {
  TBoxKind kind = TBoxKind::Copy;
  std::function<void()> whileUp;
  int status = -1;  // how the box's process ended
  int deathSignal = -1;
  TReport report;
  std::promise<void> reported;

  TBoxShow Show() {
    return [this](const TBoxRequest&) {
      const pid_t pid = ForkBox(kind, report);
      if (pid < 0) return;
      deathSignal = report.Receive();
      reported.set_value();
      if (whileUp) whileUp();
      waitpid(pid, &status, 0);
    };
  }
  // Before the box is taken down: a process killed before it reports
  // proves nothing.
  void WaitUntilReported() { reported.get_future().wait(); }
};

struct TKindCase {
  const char* name;
  TBoxKind kind;
};

const TKindCase kKinds[] = {{"X11 box", TBoxKind::Copy}, {"Wayland helper", TBoxKind::Helper}};

TEST(BoxThreadTest, TheBoxProcessDiesWithItsThreadAndGoesWhenTakenDown) {
  for (const TKindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    TStandInBox standIn;
    standIn.kind = c.kind;
    {
      TBoxThread box(standIn.Show(), {});
      standIn.WaitUntilReported();
      EXPECT_FALSE(box.Closed());
      box.Close();
    }
    EXPECT_EQ(standIn.deathSignal, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(standIn.status)) << standIn.status;
    EXPECT_EQ(WTERMSIG(standIn.status), SIGKILL);
  }
}

TEST(BoxThreadTest, ABoxGoesWhenItsThreadEndsAsWhenTheProgramIsKilled) {
  TReport report;
  pid_t pid = -1;
  int deathSignal = -1;
  {
    // The box's thread ends without waiting for its process, as every
    // thread does when the program is killed; only once the process is up
    // and has told its death signal, so that it cannot see the box closed
    // and leave by itself instead.
    std::promise<void> told;
    TBoxThread box(
        [&](const TBoxRequest&) {
          pid = ForkBox(TBoxKind::Copy, report);
          if (pid > 0) deathSignal = report.Receive();
          told.set_value();
        },
        {});
    // Taking the box down before the child has told would kill it first.
    told.get_future().wait();
  }
  ASSERT_GT(pid, 0);
  EXPECT_EQ(deathSignal, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(BoxThreadTest, ProgramsStartedMeanwhileByOtherThreadsOutliveTheBox) {
  TStandInBox standIn;
  TReport report;
  pid_t other = -1;
  {
    TBoxThread box(standIn.Show(), {});
    other = ForkBox(TBoxKind::Copy, report);
    standIn.WaitUntilReported();
    box.Close();
  }
  ASSERT_GT(other, 0);
  EXPECT_EQ(report.Receive(), 0);
  int status = 0;
  EXPECT_EQ(waitpid(other, &status, WNOHANG), 0);  // still running
  kill(other, SIGKILL);
  waitpid(other, &status, 0);
}

// Records every event the host hands on. After a close request it lets
// three ticks pass and closes the window, which takes the box down.
class TBoxedForm final : public TWindowEvents {
public:
  explicit TBoxedForm(TSdlHost& host) : host_(host) {}
  int ticks = 0, closeRequests = 0;
  std::vector<std::string> input;

  void OnTick() override {
    ++ticks;
    if (closeRequests > 0 && ++ticksSinceClose_ == 3) host_.Close();
  }
  void OnCloseRequest() override { ++closeRequests; }
  void OnMouseMove(int, int) override { input.push_back("move"); }
  void OnMouseDown(int, int, int) override { input.push_back("down"); }
  void OnMouseUp(int, int, int) override { input.push_back("up"); }
  void OnKeyPress(uint8_t key) override { input.push_back("key " + std::to_string(key)); }
  void OnNavigate(TNavigation) override { input.push_back("navigate"); }
  void OnActivate(uint8_t key) override { input.push_back("activate " + std::to_string(key)); }

private:
  TSdlHost& host_;
  int ticksSinceClose_ = 0;
};

void Push(SDL_Event e) { SDL_PushEvent(&e); }

void PushEveryKindOfInput() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  Push(e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_RETURN;
  Push(e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_LEFT;
  Push(e);
  e = {};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, "b", sizeof e.text.text);
  Push(e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 10;
  Push(e);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  Push(e);
  e.type = SDL_MOUSEBUTTONUP;
  Push(e);
  e = {};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  Push(e);
  e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  Push(e);
  e = {};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  e.caxis.value = 30000;
  Push(e);
}

TEST(SdlHostBoxTest, WhileABoxIsUpTicksAndCloseRequestsGoOnAndInputIsDropped) {
  TSdlHost host;
  TBoxedForm form(host);
  host.SetEvents(&form);
  TStandInBox standIn;
  // The close request comes after the input, so the input has been handled
  // by the time the box goes.
  standIn.whileUp = [] {
    PushEveryKindOfInput();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
  };
  host.SetBoxShow(standIn.Show());
  host.ShowError("Title", "Something failed.");
  // The close took the box down, and ShowError returned.
  ASSERT_TRUE(WIFSIGNALED(standIn.status)) << standIn.status;
  EXPECT_EQ(form.closeRequests, 1);
  EXPECT_GE(form.ticks, 3);
  EXPECT_TRUE(form.input.empty()) << form.input.front();

  // With the box gone, input reaches the form again.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  Push(key);
  host.ProcessMessages();
  EXPECT_EQ(form.input, std::vector<std::string>{"key 27"});
  host.SetEvents(nullptr);
}

}  // namespace

#endif
