// The main window as a kiosk or launcher runs it: a started program that the
// menu steps aside for, the idle menu, close requests refused by Kiosk=1,
// and the service manager's notifications, against recording seams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/form_main.h"
#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "engine/music.h"
#include "menu/interaction.h"
#include "menu/launch.h"
#include "menu/model.h"
#include "os/os.h"
#include "os/paths.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/recorders.h"

namespace {

class KioskFormTest : public TSeamsTest {
protected:
  void SetUp() override {
    TSeamsTest::SetUp();
    SetExeDir(dir_.Path());
    CreateBackBuffer(Config.ScreenWidth, Config.ScreenHeight);
  }
  void TearDown() override {
    SetExeDir("");
    TSeamsTest::TearDown();
  }

  // A menu with a background of its colour and a button at (10, 10) of
  // 20 x 10 running the command, or none.
  int32_t Menu(const std::string& name, uint32_t colour, const std::string& command = "",
               const std::string& enter = "") {
    const int32_t menu = AddMenu(name, enter);
    Menus[static_cast<size_t>(menu)].Background =
        std::make_shared<TBitmap>(Config.ScreenWidth, Config.ScreenHeight, colour);
    if (!command.empty()) {
      TMenuWidget& w = AddWidget(menu, "button", 10, 10, 20, 10, command);
      w.Normal = w.Hover = std::make_shared<TBitmap>(20, 10, 0x00FF00u);
    }
    return menu;
  }

  // Ticks as the timer would, every 30 ms of the scripted clock.
  void TickFor(TfrmMain& form, uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 30) {
      time_.now += 30;
      form.OnTick();
    }
  }

  TTempDir dir_;
  TRecordingHost host_;
};

// ExecAndReturn: while the program runs, the menu is aside: the window
// hidden, the music paused, nothing drawn, no input taken; ticks go on.
// When it ends the window comes back on the same menu and the music plays.
TEST_F(KioskFormTest, StepsAsideWhileTheProgramRunsAndComesBackOnTheSameMenu) {
  Menu("MainMenu", 0xFF0000u, "ExecAndReturn:game");
  Menu("Other", 0x0000FFu);
  Menus[0].Widgets[0].HotKey = 'o';
  bool running = true;
  shell_.launch = [&] { return std::make_unique<TFakeLaunched>([&] { return running; }); };
  TfrmMain form(host_);
  form.FormShow();
  Stream = audio_.StreamCreateFile("tune.ogg", true);
  RestartMusic();
  ASSERT_TRUE(MusicPlaying());

  int aside = 0;
  size_t presentsAside = 0;
  time_.onPump = [&] {
    // The program runs: ticks come, input is given; none of it reaches
    // the menu.
    if (!SteppedAside()) return;
    EXPECT_EQ(display_.stage, std::vector<std::string>{"aside"});
    EXPECT_FALSE(MusicPlaying());
    if (aside == 0) presentsAside = host_.presents.size();
    form.OnMouseMove(15, 15);
    form.OnMouseDown(1, 15, 15);
    form.OnKeyPress('o');
    form.OnTick();
    EXPECT_EQ(host_.presents.size(), presentsAside) << "drawn while aside";
    if (++aside == 20) running = false;
  };
  form.FormMouseDown(15, 15);
  form.OnTick();
  EXPECT_EQ(shell_.launched, std::vector<std::string>{"game"});
  EXPECT_GE(aside, 20);
  EXPECT_FALSE(SteppedAside());
  EXPECT_EQ((display_.stage), (std::vector<std::string>{"aside", "back"}));
  EXPECT_EQ(CurrentMenu, 0);
  EXPECT_EQ(RunState, kRunMenu);
  EXPECT_TRUE(MusicPlaying());
  EXPECT_EQ(audio_.Count("Resume " + std::to_string(Stream)), 1);
  EXPECT_FALSE(MouseDown);
  // Drawing goes on after the return.
  const size_t before = host_.presents.size();
  form.OnTick();
  EXPECT_EQ(host_.presents.size(), before + 1);
}

struct TLaunchCase {
  const char* name;
  bool starts;        // the shell starts the program
  bool musicPlaying;  // music plays as it is clicked
  bool exitMeanwhile; // a SIGTERM arrives while it runs
  std::vector<std::string> stage;
  int resumes;  // "MusicPlay" after the return
};

void PrintTo(const TLaunchCase& c, std::ostream* os) { *os << c.name; }

class LaunchCaseTest : public KioskFormTest, public ::testing::WithParamInterface<TLaunchCase> {};

TEST_P(LaunchCaseTest, StepsAsideOnlyForAStartedProgram) {
  const TLaunchCase& c = GetParam();
  Menu("MainMenu", 0xFF0000u, "ExecAndReturn:game");
  int polls = 0;
  if (c.starts)
    shell_.launch = [&] { return std::make_unique<TFakeLaunched>([&] { return ++polls < 5; }); };
  TfrmMain form(host_);
  form.FormShow();
  Stream = audio_.StreamCreateFile("tune.ogg", true);
  RestartMusic();
  if (!c.musicPlaying) StopMusic();
  time_.onPump = [&] {
    if (c.exitMeanwhile) form.OnQuitRequest();
    form.OnTick();
  };
  form.FormMouseDown(15, 15);
  form.OnTick();
  EXPECT_EQ(display_.stage, c.stage);
  EXPECT_EQ(audio_.Count("Resume " + std::to_string(Stream)), c.resumes);
  EXPECT_FALSE(SteppedAside());
  if (c.exitMeanwhile) {
    // The run ended in order; the program was left running.
    EXPECT_FALSE(form.Timer.Enabled);
    EXPECT_EQ(audio_.Count("Free"), 1);
    EXPECT_GE(host_.closes, 1);
    EXPECT_EQ(polls, 1);
  } else {
    EXPECT_EQ(RunState, kRunMenu);
  }
}

const TLaunchCase kLaunchCases[] = {
    {"CannotStart", false, true, false, {}, 0},
    {"MusicPlaying", true, true, false, {"aside", "back"}, 1},
    {"MusicPausedStaysPaused", true, false, false, {"aside", "back"}, 0},
    {"SigtermWhileItRuns", true, true, true, {"aside"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, LaunchCaseTest, ::testing::ValuesIn(kLaunchCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Idle: after IdleSeconds without input while the menu runs, the idle menu
// is entered as a navigation would; input keeps it away.
TEST_F(KioskFormTest, GoesToTheIdleMenuOnlyAfterTheTimeWithoutInput) {
  Config.IdleSeconds = 2;
  Config.IdleMenu = "Home";
  Menu("Home", 0xFF0000u, "Away");
  Menu("Away", 0x0000FFu);
  TfrmMain form(host_);
  form.FormShow();
  form.FormMouseDown(15, 15);
  form.OnTick();
  ASSERT_EQ(CurrentMenu, 1);
  // Input every half second: ten seconds, still away.
  int x = 100;
  for (int i = 0; i < 20; ++i) {
    TickFor(form, 500);
    form.OnMouseMove(++x, 100);
  }
  EXPECT_EQ(CurrentMenu, 1);
  // A pointer that only reports the same place again is no input.
  TickFor(form, 1500);
  form.OnMouseMove(x, 100);
  EXPECT_EQ(CurrentMenu, 1);
  TickFor(form, 600);
  EXPECT_EQ(CurrentMenu, 0);
  EXPECT_EQ(LastMenu, 1);
}

TEST_F(KioskFormTest, IdleTimeCountsOnlyWhileTheMenuRuns) {
  Config.IdleSeconds = 1;
  Config.IdleMenu = "Home";
  Menu("Home", 0xFF0000u, "BackToGame");
  Menu("Away", 0x0000FFu);
  CurrentMenu = 1;
  TfrmMain form(host_);
  form.FormShow();  // starts on the main menu, Home
  ASSERT_EQ(CurrentMenu, 0);
  (void)EnterMenu(1);
  RunState = kRunBackToGame;
  TickFor(form, 3000);
  EXPECT_EQ(CurrentMenu, 1);
  RunState = kRunMenu;
  TickFor(form, 900);
  EXPECT_EQ(CurrentMenu, 1);
  TickFor(form, 200);
  EXPECT_EQ(CurrentMenu, 0);
}

// The idle time starts again whenever the window is seen again: when a
// started program returns (it ran longer than the idle time) and when the
// window system restores the window.
struct TShownAgainCase {
  const char* name;
  bool restored;  // the window system restores it, rather than a program returning
};

void PrintTo(const TShownAgainCase& c, std::ostream* os) { *os << c.name; }

class ShownAgainTest : public KioskFormTest, public ::testing::WithParamInterface<TShownAgainCase> {};

TEST_P(ShownAgainTest, IdleTimeCountsFromWhenTheWindowIsShownAgain) {
  Config.IdleSeconds = 3;
  Config.IdleMenu = "Home";
  Menu("Home", 0xFF0000u, "Away");
  Menu("Away", 0x0000FFu, "ExecAndReturn:game");
  uint32_t endsAt = 0;
  shell_.launch = [&] {
    endsAt = time_.now + 5000;
    return std::make_unique<TFakeLaunched>([&] { return time_.now < endsAt; });
  };
  TfrmMain form(host_);
  form.FormShow();
  form.FormMouseDown(15, 15);
  form.OnTick();
  ASSERT_EQ(CurrentMenu, 1);
  TickFor(form, 1000);
  if (GetParam().restored) {
    TickFor(form, 1500);
    form.OnShown();
  } else {
    time_.onPump = [&] { form.OnTick(); };
    form.OnMouseDown(1, 15, 15);
    form.OnTick();
    time_.onPump = nullptr;
    ASSERT_EQ(shell_.launched, std::vector<std::string>{"game"});
    ASSERT_GE(time_.now, endsAt);
  }
  TickFor(form, 2700);
  EXPECT_EQ(CurrentMenu, 1) << "went home before the idle time had passed since";
  TickFor(form, 600);
  EXPECT_EQ(CurrentMenu, 0);
}

const TShownAgainCase kShownAgainCases[] = {
    {"AStartedProgramReturns", false},
    {"TheWindowSystemRestoresIt", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShownAgainTest, ::testing::ValuesIn(kShownAgainCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A launcher that ended but left others of its session running keeps the
// menu hidden; ten seconds after its own end one line names what remains.
TEST_F(KioskFormTest, WhatAnEndedProgramLeftRunningIsNamedOnce) {
  Menu("MainMenu", 0xFF0000u, "ExecAndReturn:launch.sh");
  const uint32_t start = time_.now;
  std::vector<std::pair<uint32_t, std::string>> told;
  shell_.launch = [&] {
    return std::make_unique<TFakeLaunched>(
        [&] { return time_.now < start + 30000; }, [&] { return time_.now >= start + 2000; },
        std::vector<std::string>{"4242 (sleep 600)", "4250 ([kworker])"});
  };
  TfrmMain form(host_);
  form.FormShow();
  testing::internal::CaptureStderr();
  std::string seen;
  time_.onPump = [&] {
    form.OnTick();
    // Each line as it comes, with when it came.
    const std::string now = testing::internal::GetCapturedStderr();
    if (!now.empty()) told.emplace_back(time_.now - start, now);
    testing::internal::CaptureStderr();
  };
  form.FormMouseDown(15, 15);
  form.OnTick();
  time_.onPump = nullptr;
  (void)testing::internal::GetCapturedStderr();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_GE(told[0].first, 12000u);
  EXPECT_LT(told[0].first, 12300u);
  EXPECT_EQ(told[0].second,
            "menushell: 'launch.sh' ended, but the menu stays hidden until what it left running "
            "ends: 4242 (sleep 600), 4250 ([kworker])\n");
  EXPECT_FALSE(SteppedAside());
}

// A program that ends with everything it started says nothing.
TEST_F(KioskFormTest, AProgramThatTakesItsOwnAlongSaysNothing) {
  Menu("MainMenu", 0xFF0000u, "ExecAndReturn:game");
  const uint32_t start = time_.now;
  shell_.launch = [&] {
    return std::make_unique<TFakeLaunched>([&] { return time_.now < start + 30000; });
  };
  TfrmMain form(host_);
  form.FormShow();
  time_.onPump = [&] { form.OnTick(); };
  testing::internal::CaptureStderr();
  form.FormMouseDown(15, 15);
  form.OnTick();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(KioskFormTest, WithoutIdleSecondsNothingHappens) {
  Config.IdleMenu = "Home";
  Menu("Home", 0xFF0000u, "Away");
  Menu("Away", 0x0000FFu);
  TfrmMain form(host_);
  form.FormShow();
  form.FormMouseDown(15, 15);
  form.OnTick();
  TickFor(form, 60000);
  EXPECT_EQ(CurrentMenu, 1);
}

// Kiosk=1: the window system's close is refused; a signal's quit and the
// set's own "Exit" still end the run in order.
struct TCloseCase {
  const char* name;
  bool kiosk;
  bool signal;  // a quit from SIGTERM or SIGINT, else the window's close
  bool ends;
};

void PrintTo(const TCloseCase& c, std::ostream* os) { *os << c.name; }

class CloseCaseTest : public KioskFormTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(CloseCaseTest, EndsTheRunOnlyAsAllowed) {
  const TCloseCase& c = GetParam();
  Config.Kiosk = c.kiosk;
  Menu("MainMenu", 0xFF0000u, "Exit");
  TfrmMain form(host_);
  form.FormShow();
  if (c.signal) {
    form.OnQuitRequest();
  } else {
    form.OnCloseRequest();
  }
  form.OnTick();
  EXPECT_EQ(form.Timer.Enabled, !c.ends);
  EXPECT_EQ(audio_.Count("Free"), c.ends ? 1 : 0);
  EXPECT_EQ(host_.closes > 0, c.ends);
  if (c.ends) return;
  // The set's own Exit still ends it, with config.cfg written.
  form.FormMouseDown(15, 15);
  form.OnTick();
  EXPECT_FALSE(form.Timer.Enabled);
  EXPECT_EQ(audio_.Count("Free"), 1);
  EXPECT_TRUE(OsIsRegularFile(dir_.Path() + "/config.cfg"));
}

const TCloseCase kCloseCases[] = {
    {"WindowCloses", false, false, true},
    {"SignalEnds", false, true, true},
    {"KioskRefusesTheWindowsClose", true, false, false},
    {"KioskEndsOnASignal", true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, CloseCaseTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(KioskFormTest, HideCursorHidesThePointer) {
  WriteBmp24(dir_.Path() + "/back.bmp", 4, 4, 0xFF0000u);
  WriteFile(dir_.Path() + "/menus.dat", ScriptText({{"MainMenu", "back.bmp", "", "", ""}}));
  for (const char* line : {"", "HideCursor=0\r\n", "HideCursor=1\r\n"}) {
    SCOPED_TRACE(line);
    WriteFile(dir_.Path() + "/config.cfg", std::string("[PARAMS]\r\n") + line);
    TRecordingHost host;
    TfrmMain form(host);
    form.FormCreate();
    EXPECT_EQ(host.pointerHidden, std::string(line) == "HideCursor=1\r\n");
    FreeMenus();
  }
}

}  // namespace
