// The real binary as a launcher and a kiosk on an X server of the test's own:
// a program started with "ExecAndReturn:" that the window steps aside for
// and comes back from, focused; the idle menu; and a Kiosk=1 window that a
// close request does not end but SIGTERM does, in order.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
    std::string pattern = (fs::temp_directory_path() / "menushell-kiosk-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    folder_ = dir_ + "/set";
    fs::create_directory(folder_);
    server_ = std::make_unique<TXServer>(800, 600);
  }
  void TearDown() override {
    app_.reset();
    server_.reset();
    for (const pid_t pid : strays_) kill(pid, SIGKILL);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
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

  std::string dir_, folder_;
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
  fs::remove(folder_ + "/config.cfg");
  ASSERT_EQ(kill(app_->Pid(), SIGTERM), 0);
  int status = -1;
  ASSERT_TRUE(app_->WaitForExit(status));
  EXPECT_EQ(status, 0) << app_->ErrorOutput();
  EXPECT_NE(Config().find("ScreenWidth=400\r\n"), std::string::npos) << Config();
  EXPECT_FALSE(Ended(program)) << "the program was ended with the menu";
}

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
  fs::remove(folder_ + "/config.cfg");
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
  EXPECT_NE(Config().find("ScreenWidth=400\r\n"), std::string::npos) << Config();
}

const TCloseCase kCloseCases[] = {
    {"NoKiosk", "", false},
    {"Kiosk", "Kiosk=1\r\n", true},
};

INSTANTIATE_TEST_SUITE_P(Closes, KioskCloseTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
