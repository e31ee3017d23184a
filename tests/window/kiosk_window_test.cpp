// The real binary as a launcher and a kiosk on an X server of the test's own:
// a program started with "ExecAndReturn:" that the window steps aside for
// and comes back from, focused, started once per press however the key was
// sent; what a launcher left running, named; a program without its run bit;
// the idle menu, also after a long program; a hidden pointer; and a Kiosk=1
// window that a close request does not end but SIGTERM does, in order.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "window/menu_set.h"
#include "window/x_session.h"

namespace fs = std::filesystem;

namespace {

using namespace window_test;
using Clock = std::chrono::steady_clock;

constexpr TRgb kBlue = 0x0000FF, kGreen = 0x00FF00, kAqua = 0x00FFFF, kYellow = 0xFFFF00;
constexpr TRgb kRed = 0xFF0000;
// A 400 x 300 picture, windowed on an 800 x 600 screen: at (200, 150).
constexpr int kLeft = 200, kTop = 150;

// Polls until the condition holds; false when the deadline passed first.
template <typename Condition>
bool Until(Condition condition, std::chrono::milliseconds deadline = kDeadline) {
  const auto end = Clock::now() + deadline;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Whether the process is gone or only a zombie that nobody collected yet.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!stat || !std::getline(stat, text)) return true;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

class KioskWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directory(folder_);
    server_ = std::make_unique<TXServer>(800, 600);
  }
  void TearDown() override {
    app_.reset();
    server_.reset();
    for (const pid_t pid : strays_) kill(pid, SIGKILL);
  }

  ::testing::AssertionResult Launch(const TMenuSet& set) {
    WriteMenuSet(folder_, set);
    app_ = server_->Start(folder_, dir_);
    return app_->WaitForWindow(*server_);
  }
  TScene Screen(const TMenuSet& set, const char* menu, int hovered = -1) const {
    return Placed(MenuPicture(set.Menu(menu), hovered), 400, 300, kLeft, kTop, 1, 0x000000);
  }
  void WriteProgram(const std::string& name, const std::string& body) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body;
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }
  // The pid the started program writes into the file, once it is there.
  pid_t ReadPid(const std::string& name) {
    pid_t pid = 0;
    Until([&] {
      const std::string text = ReadWhole(folder_ + "/" + name);
      if (text.empty() || text.back() != '\n') return false;
      pid = std::stoi(text);
      return true;
    });
    if (pid > 0) strays_.push_back(pid);
    return pid;
  }
  std::string Config() const { return ReadWhole(folder_ + "/config.cfg"); }
  // How many lines the file of the menu set has now.
  size_t Lines(const std::string& name) const {
    const std::string text = ReadWhole(folder_ + "/" + name);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  TTempDir temp_;
  const std::string dir_ = temp_.Path();
  const std::string folder_ = dir_ + "/set";
  std::unique_ptr<TXServer> server_;
  std::unique_ptr<TApp> app_;
  std::vector<pid_t> strays_;
};

// A menu whose green button starts the program and whose red button leads
// to "Other".
TMenuSet LauncherSet(const std::string& program) {
  TMenuSet set;
  set.width = 400;
  set.height = 300;
  set.menus = {{"MainMenu", kBlue, "",
                {{"button", 40, 40, 100, 50, kGreen, kGreen, "ExecAndReturn:" + program, 0},
                 {"button", 240, 40, 100, 50, kRed, kRed, "Other", 0}}},
               {"Other", kAqua, "", {}}};
  return set;
}

struct TProgramCase {
  const char* name;
  const char* body;     // writes the pid of what the test ends into pid.txt
};

void PrintTo(const TProgramCase& c, std::ostream* os) { *os << c.name; }

class ExecAndReturnTest : public KioskWindowTest,
                          public ::testing::WithParamInterface<TProgramCase> {};

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

TEST_P(ExecAndReturnTest, HidesWhileTheProgramRunsAndComesBackFocusedOnTheSameMenu) {
  WriteProgram("game.sh", GetParam().body);
  const TMenuSet set = LauncherSet("game.sh");
  ASSERT_TRUE(Launch(set));
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  const unsigned long window = server_->FindWindow(app_->Pid());
  ASSERT_NE(window, 0u);

  const auto clicked = Clock::now();
  server_->Click(kLeft + 90, kTop + 65, 1, false);
  ASSERT_TRUE(Until([&] { return !server_->HasWindow(*app_); })) << "the window stayed";
  const auto hidden = Clock::now();
  const pid_t program = ReadPid("pid.txt");
  ASSERT_GT(program, 0);
  const auto running = Clock::now();
  // It stays out of the way as long as the program runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_FALSE(server_->HasWindow(*app_));
  EXPECT_FALSE(app_->Ended());

  ASSERT_EQ(kill(program, SIGTERM), 0);
  ASSERT_TRUE(Until([&] { return Ended(program); }));
  const auto ended = Clock::now();
  ASSERT_TRUE(Until([&] { return server_->HasWindow(*app_); })) << app_->ErrorOutput();
  const auto back = Clock::now();
  ASSERT_TRUE(Until([&] { return server_->FocusedWindow() == window; }))
      << "focus is on " << server_->FocusedWindow() << ", not " << window;
  const auto focused = Clock::now();
  EXPECT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  std::printf("ExecAndReturn timeline (%s), ms after the click: window hidden %.0f, program "
              "running %.0f, program ended %.0f, window back %.0f, focused %.0f\n",
              GetParam().name, Ms(clicked, hidden), Ms(clicked, running), Ms(clicked, ended),
              Ms(clicked, back), Ms(clicked, focused));
  // The menu takes input again.
  server_->Click(kLeft + 290, kTop + 65, 1, false);
  EXPECT_TRUE(server_->WaitForScene(Screen(set, "Other")));
}

const TProgramCase kPrograms[] = {
    {"RunsUntilSignalled", "echo $$ > pid.tmp; mv pid.tmp pid.txt\nexec sleep 600\n"},
    // A launcher that hands the real program off and exits at once.
    {"HandsOffToAGrandchild",
     "sh -c 'echo $$ > pid.tmp; mv pid.tmp pid.txt; exec sleep 600' &\nexit 0\n"},
};

INSTANTIATE_TEST_SUITE_P(Programs, ExecAndReturnTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(KioskWindowTest, AProgramThatCannotStartLeavesTheMenuWhereItIs) {
  const TMenuSet set = LauncherSet("no-such-game.sh");
  ASSERT_TRUE(Launch(set));
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  server_->Click(kLeft + 90, kTop + 65, 1, false);
  ASSERT_TRUE(Until([&] {
    return app_->ErrorOutput().find("no-such-game.sh") != std::string::npos;
  })) << app_->ErrorOutput();
  EXPECT_EQ(app_->ErrorOutput(),
            "menushell: cannot open 'no-such-game.sh': no such file or program\n");
  EXPECT_TRUE(server_->HasWindow(*app_));
  server_->Click(kLeft + 290, kTop + 65, 1, false);
  EXPECT_TRUE(server_->WaitForScene(Screen(set, "Other")));
}

// SIGTERM while the program runs ends the menu in order and leaves the
// program running.
TEST_F(KioskWindowTest, SigtermWhileAwayEndsInOrderAndLeavesTheProgram) {
  WriteProgram("game.sh", "echo $$ > pid.tmp; mv pid.tmp pid.txt\nexec sleep 600\n");
  const TMenuSet set = LauncherSet("game.sh");
  ASSERT_TRUE(Launch(set));
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  server_->Click(kLeft + 90, kTop + 65, 1, false);
  const pid_t program = ReadPid("pid.txt");
  ASSERT_GT(program, 0);
  ASSERT_TRUE(Until([&] { return !server_->HasWindow(*app_); }));
  ASSERT_EQ(kill(app_->Pid(), SIGTERM), 0);
  int status = -1;
  ASSERT_TRUE(app_->WaitForExit(status));
  EXPECT_EQ(status, 0) << app_->ErrorOutput();
  // Written back in order: the key the set's file lacks is added.
  EXPECT_NE(Config().find("ScreenWidth=400\r\nScreenHeight=300\r\n"), std::string::npos) << Config();
  EXPECT_NE(Config().find("MenuFileName=menus.dat\r\n"), std::string::npos) << Config();
  EXPECT_FALSE(Ended(program)) << "the program was ended with the menu";
}

// One press of a hotkey bound to "ExecAndReturn:" starts the program once,
// whether the key came from the keyboard or was sent to the window, as
// remote controls and on-screen keyboards send keys; nothing of it is acted
// on again when the program returns. Under a window manager, which takes
// the focus from the hidden window and gives it back. Under an Arabic
// keyboard the key of G types ل and fires the hotkey `g` of its place.
struct TKeyRoute {
  const char* name;
  bool sent;  // xdotool key --window, else the keyboard (XTest)
  const char* keyName;
  unsigned long keysym;
  int hotKey;
  const char* layout = nullptr;  // the keyboard's XKB layout; US without one
};

void PrintTo(const TKeyRoute& c, std::ostream* os) { *os << c.name; }

class OnePressTest : public KioskWindowTest, public ::testing::WithParamInterface<TKeyRoute> {
protected:
  void Press(unsigned long window) {
    if (GetParam().sent) {
      server_->SendKeyTo(window, GetParam().keyName);
    } else {
      server_->PressKey(GetParam().keysym);
    }
  }
};

TEST_P(OnePressTest, StartsTheProgramOncePerPress) {
  if (GetParam().layout) server_->UseLayout(GetParam().layout);
  server_->RunWindowManager();
  WriteProgram("game.sh", "echo run >> runs.txt\nsleep 1.5\n");
  TMenuSet set = LauncherSet("game.sh");
  set.menus[0].widgets[0].hotKey = GetParam().hotKey;
  ASSERT_TRUE(Launch(set));
  const unsigned long window = server_->FindWindow(app_->Pid());
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(Until([&] { return server_->FocusedWindow() == window; }))
      << "the window manager gave the window no focus";

  // Whether a key sent to the window stays held for the X server depends on
  // how quickly the window hides after its press: several presses catch it.
  for (size_t press = 1; press <= 4; ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    Press(window);
    ASSERT_TRUE(Until([&] { return Lines("runs.txt") >= press; })) << app_->ErrorOutput();
    ASSERT_TRUE(Until([&] { return !server_->HasWindow(*app_); }));
    ASSERT_TRUE(Until([&] { return server_->HasWindow(*app_); })) << app_->ErrorOutput();
    ASSERT_TRUE(Until([&] { return server_->FocusedWindow() == window; }));
    // Longer than a key's repeat delay, and a held key repeats at once as
    // the window has the keyboard again: a press acted on again would have
    // started the program by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(Lines("runs.txt"), press) << "started again without a press";
    ASSERT_TRUE(server_->HasWindow(*app_));
  }
  EXPECT_EQ(app_->ErrorOutput(), "");
}

const TKeyRoute kKeyRoutes[] = {
    {"LetterFromTheKeyboard", false, "g", XK_g, 'g'},
    {"LetterSentToTheWindow", true, "g", XK_g, 'g'},
    {"ReturnFromTheKeyboard", false, "Return", XK_Return, 13},
    {"ReturnSentToTheWindow", true, "Return", XK_Return, 13},
    {"ArabicLetterFromTheKeyboard", false, "Arabic_lam", XK_Arabic_lam, 'g', "ara"},
    {"ArabicLetterSentToTheWindow", true, "Arabic_lam", XK_Arabic_lam, 'g', "ara"},
};

INSTANTIATE_TEST_SUITE_P(Routes, OnePressTest, ::testing::ValuesIn(kKeyRoutes),
                         [](const auto& row) { return std::string(row.param.name); });

// A key held down runs its button's command once, however long the
// keyboard repeats it.
TEST_F(KioskWindowTest, AKeyHeldDownRunsItsCommandOnce) {
  WriteProgram("count.sh", "echo run >> runs.txt\n");
  for (const auto& [keysym, hotKey] : {std::pair{XK_g, 'g'}, std::pair{XK_Return, '\r'}}) {
    SCOPED_TRACE(hotKey == 'g' ? "g" : "Return");
    std::filesystem::remove(folder_ + "/runs.txt");
    TMenuSet set = LauncherSet("count.sh");
    set.menus[0].widgets[0].command = "Exec:count.sh";
    set.menus[0].widgets[0].hotKey = hotKey;
    ASSERT_TRUE(Launch(set));
    ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
    server_->HoldKey(keysym, std::chrono::milliseconds(1500));
    ASSERT_TRUE(Until([&] { return Lines("runs.txt") >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Lines("runs.txt"), 1u) << "the keyboard's repeats ran it again";
    app_.reset();
  }
}

// A key still held as the window comes back from the program it started
// does nothing until it is let go, however long the keyboard repeats it;
// also a key of another script, which fires the hotkey of its US place.
TEST_F(KioskWindowTest, AKeyHeldThroughTheProgramStartsItOnce) {
  WriteProgram("game.sh", "echo run >> runs.txt\nsleep 1\n");
  const struct {
    const char* name;
    const char* layout;
    unsigned long keysym;
  } keys[] = {{"g", nullptr, XK_g}, {"Arabic lam, on the key of g", "ara", XK_Arabic_lam}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.name);
    if (key.layout) server_->UseLayout(key.layout);
    std::filesystem::remove(folder_ + "/runs.txt");
    TMenuSet set = LauncherSet("game.sh");
    set.menus[0].widgets[0].hotKey = 'g';
    ASSERT_TRUE(Launch(set));
    ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
    // The program starts a moment after the press (the start waits for the
    // key to be let go, not for long), runs a second, and the window is back
    // well before the key is let go.
    server_->HoldKey(key.keysym, std::chrono::milliseconds(3000));
    ASSERT_TRUE(Until([&] { return server_->HasWindow(*app_); })) << app_->ErrorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Lines("runs.txt"), 1u) << "the held key started it again, or never";
    app_.reset();
  }
}

// A launcher that leaves a child behind (nohup ... &) and exits keeps the
// menu hidden while that child lives; ten seconds after the launcher ended
// one line names the child, and the menu comes back when it ends.
TEST_F(KioskWindowTest, WhatALauncherLeftRunningIsNamed) {
  WriteProgram("launch.sh",
               "nohup sh -c 'echo $$ > pid.tmp; mv pid.tmp pid.txt; exec sleep 600' "
               ">/dev/null 2>&1 &\nexit 0\n");
  const TMenuSet set = LauncherSet("launch.sh");
  ASSERT_TRUE(Launch(set));
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  server_->Click(kLeft + 90, kTop + 65, 1, false);
  const pid_t child = ReadPid("pid.txt");
  ASSERT_GT(child, 0);
  const auto started = Clock::now();
  ASSERT_TRUE(Until([&] { return !app_->ErrorOutput().empty(); }, std::chrono::seconds(20)))
      << "nothing said why the menu stays hidden";
  const auto told = Clock::now();
  EXPECT_EQ(app_->ErrorOutput(),
            "menushell: 'launch.sh' ended, but the menu stays hidden until what it left running "
            "ends: " + std::to_string(child) + " (sleep 600)\n");
  EXPECT_GE(Ms(started, told), 9000.0) << "said before the launcher had been gone a while";
  EXPECT_FALSE(server_->HasWindow(*app_));
  ASSERT_EQ(kill(child, SIGTERM), 0);
  ASSERT_TRUE(Until([&] { return server_->HasWindow(*app_); }));
  EXPECT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  // Said once only.
  const std::string said = app_->ErrorOutput();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A program of the set that lost its run bit (copied from a FAT stick) is
// told, with the way to give it back, by every command that starts
// programs; a document without it still goes to the opener.
struct TRunBitCase {
  const char* name;
  const char* command;
  const char* file;
  bool ends;          // the run ends (ExecAndClose:)
  const char* told;   // on stderr
  const char* opened; // what the opener was given, "" for nothing
};

void PrintTo(const TRunBitCase& c, std::ostream* os) { *os << c.name; }

class RunBitTest : public KioskWindowTest, public ::testing::WithParamInterface<TRunBitCase> {
protected:
  void SetUp() override {
    KioskWindowTest::SetUp();
    const char* opener = std::getenv("MENUSHELL_OPENER");
    oldOpener_ = opener ? std::optional<std::string>(opener) : std::nullopt;
  }
  void TearDown() override {
    if (oldOpener_) {
      setenv("MENUSHELL_OPENER", oldOpener_->c_str(), 1);
    } else {
      unsetenv("MENUSHELL_OPENER");
    }
    KioskWindowTest::TearDown();
  }
  std::optional<std::string> oldOpener_;
};

TEST_P(RunBitTest, AProgramWithoutItsRunBitIsToldAndADocumentStillOpens) {
  const TRunBitCase& c = GetParam();
  WriteProgram("opener.sh", "echo \"$1\" >> '" + dir_ + "/opened.txt'\n");
  setenv("MENUSHELL_OPENER", (folder_ + "/opener.sh").c_str(), 1);
  const std::string path = folder_ + "/" + c.file;
  if (std::string(c.file).ends_with(".sh")) {
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\necho ran > '" << dir_ << "/ran.txt'\n";
  } else {
    std::ofstream(path, std::ios::binary) << "Press Start.\n";
  }
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  TMenuSet set = LauncherSet(c.file);
  set.menus[0].widgets[0].command = std::string(c.command) + c.file;
  ASSERT_TRUE(Launch(set));
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  server_->Click(kLeft + 90, kTop + 65, 1, false);
  if (c.ends) {
    int status = -1;
    ASSERT_TRUE(app_->WaitForExit(status));
    EXPECT_EQ(status, 0);
  } else if (*c.opened) {
    ASSERT_TRUE(Until([&] { return !ReadWhole(dir_ + "/opened.txt").empty(); }));
  } else {
    ASSERT_TRUE(Until([&] { return !app_->ErrorOutput().empty(); })) << "nothing was told";
  }
  EXPECT_EQ(app_->ErrorOutput(), c.told);
  EXPECT_EQ(ReadWhole(dir_ + "/opened.txt"), *c.opened ? folder_ + "/" + c.opened + "\n" : "");
  EXPECT_EQ(ReadWhole(dir_ + "/ran.txt"), "");
  if (!c.ends) {
    // The menu is where it was and takes input.
    EXPECT_TRUE(server_->HasWindow(*app_));
    server_->Click(kLeft + 290, kTop + 65, 1, false);
    EXPECT_TRUE(server_->WaitForScene(Screen(set, "Other")));
  }
}

constexpr const char* kNotExecutable =
    "menushell: cannot run 'game.sh': it is not executable (chmod +x game.sh)\n";

const TRunBitCase kRunBitCases[] = {
    {"Exec", "Exec:", "game.sh", false, kNotExecutable, ""},
    {"ExecAndReturn", "ExecAndReturn:", "game.sh", false, kNotExecutable, ""},
    {"ExecAndClose", "ExecAndClose:", "game.sh", true, kNotExecutable, ""},
    {"ADocument", "Exec:", "readme.txt", false, "", "readme.txt"},
};

INSTANTIATE_TEST_SUITE_P(Commands, RunBitTest, ::testing::ValuesIn(kRunBitCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A program that runs longer than the idle time: the idle time counts from
// its return, not from the click that started it.
TEST_F(KioskWindowTest, IdleTimeCountsFromTheReturnOfALongProgram) {
  WriteProgram("game.sh", "sleep 5\n");
  TMenuSet set;
  set.width = 400;
  set.height = 300;
  set.moreConfig = "IdleSeconds=3\r\nIdleMenu=MainMenu\r\n";
  set.menus = {{"MainMenu", kBlue, "", {{"button", 40, 40, 100, 50, kGreen, kGreen, "Away", 0}}},
               {"Away", kAqua, "",
                {{"button", 40, 40, 100, 50, kGreen, kGreen, "ExecAndReturn:game.sh", 0}}}};
  ASSERT_TRUE(Launch(set));
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  server_->Click(kLeft + 90, kTop + 65, 1, false);
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "Away")));
  server_->Click(kLeft + 90, kTop + 65, 1, false);
  ASSERT_TRUE(Until([&] { return !server_->HasWindow(*app_); }));
  ASSERT_TRUE(Until([&] { return server_->HasWindow(*app_); }));
  const auto back = Clock::now();
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "Away")));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000) - (Clock::now() - back));
  EXPECT_TRUE(server_->Shows(Screen(set, "Away"))) << "went home soon after the return";
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  std::printf("idle after a return: home %.0f ms after it\n", Ms(back, Clock::now()));
}

// HideCursor=1: the window appears over the pointer, unseen where it rests
// on a button; the button shows no hover until the pointer really moves.
struct TPointerCase {
  const char* name;
  const char* config;
  bool hoveredAtFirst;
};

void PrintTo(const TPointerCase& c, std::ostream* os) { *os << c.name; }

class RestingPointerTest : public KioskWindowTest,
                           public ::testing::WithParamInterface<TPointerCase> {};

TEST_P(RestingPointerTest, AHiddenPointerShowsNoHoverUntilItMoves) {
  TMenuSet set;
  set.width = 400;
  set.height = 300;
  set.moreConfig = GetParam().config;
  // The button lies under the middle of the screen, where the pointer rests.
  set.menus = {{"MainMenu", kBlue, "", {{"button", 150, 100, 100, 100, kGreen, kYellow, "", 0}}}};
  server_->MoveTo(400, 300);
  ASSERT_TRUE(Launch(set));
  if (GetParam().hoveredAtFirst) {
    EXPECT_TRUE(server_->WaitForScene(Screen(set, "MainMenu", 0)));
  } else {
    ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(server_->Shows(Screen(set, "MainMenu"))) << "hovered under a resting pointer";
  }
  server_->MoveTo(410, 305);
  EXPECT_TRUE(server_->WaitForScene(Screen(set, "MainMenu", 0)));
}

const TPointerCase kPointerCases[] = {
    {"Shown", "", true},
    {"Hidden", "HideCursor=1\r\n", false},
};

INSTANTIATE_TEST_SUITE_P(Pointers, RestingPointerTest, ::testing::ValuesIn(kPointerCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(KioskWindowTest, IdleGoesHomeAfterItsTimeAndNotWhileInputComes) {
  TMenuSet set;
  set.width = 400;
  set.height = 300;
  set.moreConfig = "IdleSeconds=2\r\nIdleMenu=MainMenu\r\n";
  set.menus = {{"MainMenu", kBlue, "", {{"button", 40, 40, 100, 50, kGreen, kGreen, "Away", 0}}},
               {"Away", kAqua, "", {}}};
  ASSERT_TRUE(Launch(set));
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  server_->Click(kLeft + 90, kTop + 65, 1, false);
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "Away")));
  // Four seconds of pointer moves, a quarter of a second apart: it stays.
  const auto moving = Clock::now();
  for (int i = 0; Clock::now() - moving < std::chrono::seconds(4); ++i) {
    server_->MoveTo(kLeft + 200 + i % 50, kTop + 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(server_->Shows(Screen(set, "Away"))) << "went home while input came";
  }
  const auto still = Clock::now();
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  std::printf("idle: home %.0f ms after the last move\n", Ms(still, Clock::now()));
}

struct TCloseCase {
  const char* name;
  const char* config;
  bool survives;
};

void PrintTo(const TCloseCase& c, std::ostream* os) { *os << c.name; }

class KioskCloseTest : public KioskWindowTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(KioskCloseTest, ACloseRequestEndsOnlyAWindowThatIsNoKiosk) {
  TMenuSet set = LauncherSet("game.sh");
  set.moreConfig = GetParam().config;
  ASSERT_TRUE(Launch(set));
  ASSERT_TRUE(server_->WaitForScene(Screen(set, "MainMenu")));
  server_->AskToClose(server_->FindWindow(app_->Pid()));
  int status = -1;
  if (GetParam().survives) {
    // The click behind the close request is handled: the close was seen
    // and refused.
    server_->Click(kLeft + 290, kTop + 65, 1, false);
    ASSERT_TRUE(server_->WaitForScene(Screen(set, "Other"))) << app_->ErrorOutput();
    EXPECT_FALSE(app_->Ended());
    EXPECT_NE(app_->ErrorOutput().find("ignored (Kiosk=1)"), std::string::npos)
        << app_->ErrorOutput();
    ASSERT_EQ(kill(app_->Pid(), SIGTERM), 0);
  }
  ASSERT_TRUE(app_->WaitForExit(status));
  EXPECT_EQ(status, 0) << app_->ErrorOutput();
  // Written back in order: the key the set's file lacks is added.
  EXPECT_NE(Config().find("ScreenWidth=400\r\nScreenHeight=300\r\n"), std::string::npos) << Config();
  EXPECT_NE(Config().find("MenuFileName=menus.dat\r\n"), std::string::npos) << Config();
}

const TCloseCase kCloseCases[] = {
    {"NoKiosk", "", false},
    {"Kiosk", "Kiosk=1\r\n", true},
};

INSTANTIATE_TEST_SUITE_P(Closes, KioskCloseTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
