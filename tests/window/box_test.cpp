// The real binary with its message boxes on, in display sessions of the
// test's own (Xvfb, where SDL draws the box in a copy of the program, and
// sway, where SDL runs zenity): while an error box is up the menu keeps
// animating and drops clicks and keys, and the box never outlives the
// program, however it ends.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "window/menu_set.h"
#include "window/session_kinds.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace window_test;
using Clock = std::chrono::steady_clock;

constexpr TRgb kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000, kYellow = 0xFFFF00;
constexpr TRgb kAqua = 0x00FFFF, kWhite = 0xFFFFFF, kFuchsia = 0xFF00FF;

// How each kind of session shows a box.
struct TBoxSession {
  TSessionKind kind;
  const char* process;  // the name of the box's process, a child of the program
  TRgb okButton;        // a colour that only the box's OK button shows
};

void PrintTo(const TBoxSession& s, std::ostream* os) { *os << s.kind.name; }

const TBoxSession kBoxSessions[] = {
    // SDL's X11 box: a copy of the program, its button on this grey.
    {kXvfb, "menushell", 0x696663},
    // zenity in GTK's own theme: the button's border has this colour.
    {kSway, "zenity", 0xCDC7C2},
};

// 600 x 400, windowed at (212, 184) on a 1024 x 768 screen. The box comes
// over the window's middle (the X11 box over its parent, zenity floating in
// the middle of sway's output); the widgets stay clear of it: the animated
// picture and the button to the second menu at the top, the failing button
// at the bottom. The hot key "a" leads to a third menu.
constexpr int kLeft = 212, kTop = 184;
const TWidget kPicture{"picture", 480, 10, 60, 40, 0, 0, "", 0, {kRed, kGreen, kYellow}, 3};
const TWidget kSecond{"button", 20, 10, 80, 40, kFuchsia, kFuchsia, "Second", 0};
const TWidget kFail{"button", 20, 330, 80, 50, kGreen, kGreen, "OnTag:x", 0};
const TWidget kThird{"button", 300, 340, 20, 20, kRed, kYellow, "Third", 97};

TMenuSet BoxSet() {
  TMenuSet set;
  set.width = 600;
  set.height = 400;
  set.menus = {{"MainMenu", kBlue, "", {kPicture, kSecond, kFail, kThird}},
               {"Second", kAqua, "", {}},
               {"Third", kWhite, "", {}}};
  return set;
}

TRect OnScreen(const TWidget& w) { return {kLeft + w.x, kTop + w.y, w.w, w.h}; }

TScene Solid(TRgb c) {
  return [c](int, int) { return c; };
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A process that has neither ended nor only waits to be reaped.
bool Running(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name = stat.rfind(')');
  if (name == std::string::npos || name + 2 >= stat.size()) return false;
  const char state = stat[name + 2];
  return state != 'Z' && state != 'X';
}

std::vector<pid_t> RunningChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) continue;
    std::istringstream rest(stat.substr(name + 1));
    char state = 0;
    long ppid = 0;
    if (rest >> state >> ppid && ppid == parent && state != 'Z' && state != 'X')
      children.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return children;
}

class BoxTestBase : public ::testing::Test {
protected:
  void SetUp() override { fs::create_directory(folder_); }

  void TearDown() override {
    app_.reset();
    server_.reset();
  }

  // A compositor that cannot start at all skips the test.
  void StartSession(const TBoxSession& session) {
    session_ = session;
    try {
      server_ = StartSessionOfKind(session.kind, 1024, 768);
    } catch (const std::exception& e) {
      if (session.kind.kind == TKind::Xvfb) throw;
      GTEST_SKIP() << "no " << session.kind.name << " session could start here: " << e.what();
    }
  }

  // Starts the binary with boxes on, waits for its main menu, clicks the
  // failing button and waits for the box and its OK button.
  ::testing::AssertionResult ShowTheBox() {
    WriteMenuSet(folder_, BoxSet());
    app_ = server_->StartWithDialogs(folder_, dir_);
    if (auto shown = app_->WaitForWindow(*server_); !shown) return shown;
    if (auto menu = server_->WaitForScene(Solid(kFuchsia), OnScreen(kSecond)); !menu) return menu;
    const std::vector<TShownWindow> before = server_->Windows();
    const TRect fail = OnScreen(kFail);
    server_->Click(fail.x + fail.w / 2, fail.y + fail.h / 2, 1, true);
    // The box is the window that was not there before the click.
    const bool appeared = Eventually([&] {
      for (const TShownWindow& w : server_->Windows()) {
        const bool known = std::any_of(before.begin(), before.end(),
                                       [&](const TShownWindow& b) { return b.id == w.id; });
        if (known) continue;
        box_ = w;
        return true;
      }
      return false;
    });
    if (!appeared)
      return ::testing::AssertionFailure() << "no box appeared; stderr:\n" << app_->ErrorOutput();
    // A compositor may place the box once it has drawn it: its place is
    // the one where its OK button shows.
    if (auto ok = FindOkButton(); !ok) return ok;
    // The message still goes to stderr as one line.
    if (app_->ErrorOutput().find("menushell: 'x' is not a valid integer value.\n") ==
        std::string::npos)
      return ::testing::AssertionFailure() << "stderr lacks the message:\n" << app_->ErrorOutput();
    const TRect& box = box_.rect;
    for (const TWidget& w : {kPicture, kSecond, kThird}) {
      if (Overlap(box, OnScreen(w)))
        return ::testing::AssertionFailure() << "the box at " << box.x << "," << box.y << " "
                                             << box.w << "x" << box.h << " covers a widget";
    }
    return ::testing::AssertionSuccess();
  }

  bool BoxShown() {
    const std::vector<TShownWindow> shown = server_->Windows();
    return std::any_of(shown.begin(), shown.end(),
                       [&](const TShownWindow& w) { return w.id == box_.id; });
  }

  // Polls until the condition holds; false when the deadline passed first.
  template <typename Condition>
  static bool Eventually(Condition condition) {
    const auto end = Clock::now() + kDeadline;
    while (!condition()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // The middle of the box's OK button, found by its colour once drawn;
  // the box's place is read again meanwhile.
  ::testing::AssertionResult FindOkButton() {
    const bool found = Eventually([&] {
      for (const TShownWindow& w : server_->Windows())
        if (w.id == box_.id) box_ = w;
      const TRect& box = box_.rect;
      if (box.w <= 0 || box.h <= 0) return false;
      const std::vector<TRgb> pixels = server_->Grab(box);
      if (pixels.size() != static_cast<size_t>(box.w) * static_cast<size_t>(box.h)) return false;
      int x0 = box.w, y0 = box.h, x1 = -1, y1 = -1;
      for (int row = 0; row < box.h; ++row) {
        for (int column = 0; column < box.w; ++column) {
          if (pixels[static_cast<size_t>(row * box.w + column)] != session_.okButton) continue;
          x0 = std::min(x0, column);
          y0 = std::min(y0, row);
          x1 = std::max(x1, column);
          y1 = std::max(y1, row);
        }
      }
      okX_ = box.x + (x0 + x1) / 2;
      okY_ = box.y + (y0 + y1) / 2;
      return x1 >= 0;
    });
    if (!found) return ::testing::AssertionFailure() << "the box shows no button";
    return ::testing::AssertionSuccess();
  }

  TTempDir temp_;
  const std::string dir_ = temp_.Path();
  const std::string folder_ = dir_ + "/set";
  TBoxSession session_{};
  std::unique_ptr<TSession> server_;
  std::unique_ptr<TApp> app_;
  TShownWindow box_;
  int okX_ = 0, okY_ = 0;
};

class BoxTest : public BoxTestBase, public ::testing::WithParamInterface<TBoxSession> {};

TEST_P(BoxTest, WhileTheBoxIsUpTheMenuAnimatesAndDropsClicksAndKeys) {
  StartSession(GetParam());
  if (IsSkipped()) return;
  ASSERT_TRUE(ShowTheBox());
  // Every frame of the picture comes round while the box stays.
  for (const TRgb frame : {kRed, kGreen, kYellow, kRed})
    ASSERT_TRUE(server_->WaitForScene(Solid(frame), OnScreen(kPicture)));
  ASSERT_TRUE(BoxShown());

  // A click on the button to the second menu and its hot key, given while
  // the box is up, do nothing, neither now nor once the box has gone.
  const TRect second = OnScreen(kSecond);
  server_->Click(second.x + second.w / 2, second.y + second.h / 2, 1, true);
  server_->PressKey(XK_a);
  ASSERT_TRUE(server_->WaitForScene(Solid(kGreen), OnScreen(kPicture)));
  ASSERT_TRUE(BoxShown());
  // sway raises the floating window that the pointer focuses, and the menu
  // then hides the box: the user brings the box back to answer it.
  server_->BringToFront(box_.id);
  ASSERT_TRUE(FindOkButton());
  server_->Click(okX_, okY_, 1, true);
  ASSERT_TRUE(Eventually([&] { return !BoxShown(); })) << "the box did not close";

  // The program learns of the box's end a moment after the server: the
  // menu takes input again once a pointer move shows as the hover.
  const TRect third = OnScreen(kThird);
  int wiggle = 0;
  ASSERT_TRUE(Eventually([&] {
    server_->MoveTo(third.x + 5 + (++wiggle % 2), third.y + 5);
    return server_->Shows(Solid(kYellow), third);
  })) << "the menu takes no input after the box";
  // Had the click been kept, the second menu (which has no hot key) would
  // show instead of the third.
  server_->PressKey(XK_a);
  EXPECT_TRUE(server_->WaitForScene(Solid(kWhite), {kLeft, kTop, 600, 400}));
  EXPECT_TRUE(RunningChildrenOf(app_->Pid()).empty());
}

INSTANTIATE_TEST_SUITE_P(Sessions, BoxTest, ::testing::ValuesIn(kBoxSessions),
                         [](const auto& row) { return std::string(row.param.kind.name); });

struct TKillCase {
  const char* name;
  int signal;
  bool orderly;  // the program ends by itself, with status 0
};

void PrintTo(const TKillCase& c, std::ostream* os) { *os << c.name; }

class BoxKillTest : public BoxTestBase,
                    public ::testing::WithParamInterface<std::tuple<TBoxSession, TKillCase>> {};

TEST_P(BoxKillTest, TheBoxGoesWithTheProgram) {
  const TKillCase& c = std::get<1>(GetParam());
  StartSession(std::get<0>(GetParam()));
  if (IsSkipped()) return;
  ASSERT_TRUE(ShowTheBox());
  const std::vector<pid_t> boxes = RunningChildrenOf(app_->Pid());
  ASSERT_EQ(boxes.size(), 1u) << "the box is not one child process of the program";
  kill(app_->Pid(), c.signal);
  if (c.orderly) {
    int status = -1;
    ASSERT_TRUE(app_->WaitForExit(status));
    EXPECT_EQ(status, 0) << app_->ErrorOutput();
  }
  EXPECT_TRUE(Eventually([&] { return !Running(boxes[0]); })) << "the box's process remains";
  EXPECT_TRUE(Eventually([&] { return server_->Windows().empty(); }))
      << server_->Windows().size() << " windows remain on the screen";
  // Nothing that the box started, or that took its place, lives on in the
  // session.
  EXPECT_TRUE(Eventually([&] { return server_->ProcessesNamed(session_.process).empty(); }))
      << server_->ProcessesNamed(session_.process).size() << " " << session_.process
      << " processes remain in the session";
}

const TKillCase kKillCases[] = {
    {"Sigterm", SIGTERM, true},
    {"Sigkill", SIGKILL, false},
};

INSTANTIATE_TEST_SUITE_P(Signals, BoxKillTest,
                         ::testing::Combine(::testing::ValuesIn(kBoxSessions),
                                            ::testing::ValuesIn(kKillCases)),
                         [](const auto& row) {
                           return std::string(std::get<1>(row.param).name) +
                                  std::get<0>(row.param).kind.name;
                         });

}  // namespace
