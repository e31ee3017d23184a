// Faults met only under Wayland compositors: keys from a virtual keyboard
// that brings a keymap of its own (wtype, as on-screen keyboards do), a
// compositor without a seat, and a compositor that goes away under the
// running program.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "window/menu_set.h"
#include "window/wayland_session.h"

namespace fs = std::filesystem;

namespace {

using namespace window_test;

constexpr TRgb kBlue = 0x0000FF, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00;

class WaylandTest : public ::testing::Test {
protected:
  void SetUp() override { fs::create_directory(folder_); }

  // A sway session on an 800 x 600 output, or nothing when sway cannot
  // start here (the test is then skipped).
  std::unique_ptr<TSwaySession> StartSway() {
    try {
      return std::make_unique<TSwaySession>(800, 600);
    } catch (const std::exception& e) {
      skipped_ = e.what();
      return nullptr;
    }
  }

  TTempDir temp_;
  const std::string dir_ = temp_.Path();
  const std::string folder_ = dir_ + "/set";
  std::string skipped_;
};

// Two menus that lead to each other by hot keys: "a" on the main menu, "b"
// on the other.
TMenuSet HotKeySet() {
  TMenuSet set;
  set.width = 400;
  set.height = 300;
  set.menus = {{"MainMenu", kBlue, "", {{"button", 20, 20, 40, 40, kRed, kRed, "Letter", 'a'}}},
               {"Letter", kWhite, "", {{"button", 20, 20, 40, 40, kGreen, kGreen, "MainMenu", 'b'}}}};
  return set;
}

// wtype sends every call's keys from a virtual keyboard of its own with a
// keymap of its own, and the compositor hands that keymap to the focused
// window. The program takes such keys, and every later start of it takes
// keys from wtype and from an ordinary keyboard alike.
TEST_F(WaylandTest, SwayWaylandKeysFromAVirtualKeyboardWithItsOwnKeymapReachTheMenu) {
  const std::unique_ptr<TSwaySession> sway = StartSway();
  if (!sway) GTEST_SKIP() << "no sway session could start here: " << skipped_;
  const TMenuSet set = HotKeySet();
  WriteMenuSet(folder_, set);
  const auto screen = [&](const char* menu) {
    return Placed(MenuPicture(set.Menu(menu)), 400, 300, 200, 150, 1, sway->Bare());
  };
  enum class TSender { Wtype, Keyboard };
  struct TStep {
    TSender sender;
    char key;
    const char* menu;  // what must show afterwards
  };
  const TStep kSteps[] = {
      {TSender::Wtype, 'a', "Letter"},
      {TSender::Keyboard, 'b', "MainMenu"},
      {TSender::Keyboard, 'a', "Letter"},
      {TSender::Wtype, 'b', "MainMenu"},
  };
  for (int launch = 1; launch <= 3; ++launch) {
    SCOPED_TRACE("launch " + std::to_string(launch));
    std::unique_ptr<TApp> app = sway->Start(folder_, dir_);
    ASSERT_TRUE(app->WaitForWindow(*sway));
    ASSERT_TRUE(sway->WaitForScene(screen("MainMenu")));
    // sway gives the keyboard to the window under the pointer.
    sway->MoveTo(400, 300);
    for (const TStep& step : kSteps) {
      SCOPED_TRACE(std::string(step.sender == TSender::Wtype ? "wtype " : "keyboard ") + step.key);
      if (step.sender == TSender::Wtype) {
        sway->TypeWithWtype(std::string(1, step.key));
      } else {
        sway->PressKey(static_cast<unsigned long>(step.key));
      }
      ASSERT_TRUE(sway->WaitForScene(screen(step.menu))) << "stderr:\n" << app->ErrorOutput();
    }
    ASSERT_FALSE(app->Ended()) << app->ErrorOutput();
    kill(app->Pid(), SIGTERM);
    int status = -1;
    ASSERT_TRUE(app->WaitForExit(status));
    EXPECT_EQ(status, 0) << app->ErrorOutput();
  }
}

// weston's headless backend offers no seat: no keyboard, no pointer, ever.
// A start there either runs until it is asked to end or ends at once with
// status 1 and one line that says why, whatever the display mode.
struct TSeatlessCase {
  const char* name;
  bool fullScreen, maxScreen;
};

void PrintTo(const TSeatlessCase& c, std::ostream* os) { *os << c.name; }

class WaylandSeatlessTest : public WaylandTest,
                            public ::testing::WithParamInterface<TSeatlessCase> {};

TEST_P(WaylandSeatlessTest, AStartWithoutASeatRunsOrSaysWhyNot) {
  std::unique_ptr<TWestonSession> weston;
  try {
    weston = std::make_unique<TWestonSession>();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no weston session could start here: " << e.what();
  }
  TMenuSet set = HotKeySet();
  set.fullScreen = GetParam().fullScreen;
  set.maxScreen = GetParam().maxScreen;
  WriteMenuSet(folder_, set);
  for (int launch = 1; launch <= 3; ++launch) {
    SCOPED_TRACE("launch " + std::to_string(launch) + " under " + weston->Name());
    std::unique_ptr<TApp> app = weston->Start(folder_, dir_);
    int status = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!app->Ended() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!app->Ended()) kill(app->Pid(), SIGTERM);  // it runs: it must end when asked
    ASSERT_TRUE(app->WaitForExit(status));
    const std::string err = app->ErrorOutput();
    if (status == 0) continue;
    EXPECT_EQ(status, 1) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, WaylandSeatlessTest,
                         ::testing::Values(TSeatlessCase{"Windowed", false, false},
                                           TSeatlessCase{"Maximised", false, true},
                                           TSeatlessCase{"FullScreen", true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// A compositor that dies under the running program ends the run: status 1
// and one line, not a hang, a spin or a crash.
TEST_F(WaylandTest, SwayWaylandACompositorThatGoesAwayEndsTheRunWithOneLine) {
  const std::unique_ptr<TSwaySession> sway = StartSway();
  if (!sway) GTEST_SKIP() << "no sway session could start here: " << skipped_;
  const TMenuSet set = HotKeySet();
  WriteMenuSet(folder_, set);
  std::unique_ptr<TApp> app = sway->Start(folder_, dir_);
  ASSERT_TRUE(app->WaitForWindow(*sway));
  ASSERT_TRUE(sway->WaitForScene(
      Placed(MenuPicture(set.Menu("MainMenu")), 400, 300, 200, 150, 1, sway->Bare())));
  sway->KillCompositor();
  int status = -1;
  ASSERT_TRUE(app->WaitForExit(status));
  const std::string err = app->ErrorOutput();
  EXPECT_EQ(status, 1) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// cage lives as long as its one client; here it dies first, and the
// program, a full-screen kiosk left without its compositor, ends the same
// way: status 1 and one line.
TEST_F(WaylandTest, CageWaylandACompositorThatGoesAwayEndsTheRunWithOneLine) {
  std::unique_ptr<TCageSession> cage;
  try {
    cage = std::make_unique<TCageSession>(false);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no cage session could start here: " << e.what();
  }
  TMenuSet set = HotKeySet();
  set.maxScreen = true;
  WriteMenuSet(folder_, set);
  // The binary, cage's child, is left to this process to reap once cage is
  // gone.
  struct TReaper {
    TReaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~TReaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } reaper;
  std::unique_ptr<TApp> app = cage->Start(folder_, dir_);
  ASSERT_TRUE(app->WaitForWindow(*cage));
  const std::vector<pid_t> binaries = cage->ProcessesNamed("menushell");
  ASSERT_EQ(binaries.size(), 1u);
  kill(app->Pid(), SIGKILL);
  // Once cage is reaped, its child is this process's.
  while (!app->Ended()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  int status = 0;
  pid_t got = 0;
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while ((got = waitpid(binaries[0], &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(got, -1) << "menushell is not this process's to reap";
  const bool ended = got == binaries[0];
  if (!ended) {
    kill(binaries[0], SIGKILL);
    waitpid(binaries[0], nullptr, 0);
  }
  const std::string err = app->ErrorOutput();
  ASSERT_TRUE(ended) << "menushell went on without its compositor; stderr:\n" << err;
  ASSERT_TRUE(WIFEXITED(status)) << "menushell was ended by signal " << WTERMSIG(status)
                                 << "; stderr:\n" << err;
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
