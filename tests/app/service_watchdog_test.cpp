// The service manager's notifications, received on a datagram socket of the
// test's own named in NOTIFY_SOCKET: ready once the first frame is shown,
// alive from the ticks at half the watchdog interval, also inside a long
// pumped wait, and silent once the ticks stop.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/form_main.h"
#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "engine/delay.h"
#include "menu/model.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/recorders.h"
#include "support/run_binary.h"

namespace {

// An abstract socket, so no path length or folder matters.
class TNotifySocket {
public:
  TNotifySocket() {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    name_ = "menushell-notify-" + std::to_string(getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name_.copy(address.sun_path + 1, name_.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name_.size());
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
  }
  ~TNotifySocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool Bound() const { return bound_; }
  std::string EnvironmentName() const { return "@" + name_; }
  // Every datagram waiting now.
  std::vector<std::string> Drain() {
    std::vector<std::string> got;
    char buffer[256];
    for (;;) {
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0) return got;
      got.emplace_back(buffer, static_cast<size_t>(n));
    }
  }

private:
  int fd_ = -1;
  std::string name_;
  bool bound_ = false;
};

class ServiceWatchdogTest : public TSeamsTest {
protected:
  void SetUp() override {
    TSeamsTest::SetUp();
    ASSERT_TRUE(socket_.Bound());
    setenv("NOTIFY_SOCKET", socket_.EnvironmentName().c_str(), 1);
    setenv("WATCHDOG_USEC", "300000", 1);  // fed every 150 ms
    unsetenv("WATCHDOG_PID");
    CreateBackBuffer(Config.ScreenWidth, Config.ScreenHeight);
    const int32_t menu = AddMenu("MainMenu", "WaitAndGoToNext:3000");
    Menus[static_cast<size_t>(menu)].Background =
        std::make_shared<TBitmap>(Config.ScreenWidth, Config.ScreenHeight, 0xFF0000u);
    AddMenu("Next");
  }
  void TearDown() override {
    unsetenv("NOTIFY_SOCKET");
    unsetenv("WATCHDOG_USEC");
    TSeamsTest::TearDown();
  }

  TNotifySocket socket_;
  TRecordingHost host_;
};

TEST_F(ServiceWatchdogTest, ReadyAfterTheFirstFrameThenFedByTheTicksUntilTheyStop) {
  TfrmMain form(host_);
  struct TNote {
    std::string text;
    uint32_t at;
  };
  std::vector<TNote> notes;
  size_t presentsAtReady = 0;
  bool shownAtReady = false;
  // The main menu's entry waits three seconds; the pump delivers a tick
  // each time the clock passed one, as the window's timer would.
  uint32_t nextTick = time_.now;
  time_.onPump = [&] {
    if (time_.now >= nextTick) {
      form.OnTick();
      nextTick = time_.now + 30;
    }
    for (std::string& text : socket_.Drain()) {
      if (text == "READY=1") {
        presentsAtReady = host_.presents.size();
        shownAtReady = host_.shown;
      }
      notes.push_back({std::move(text), time_.now});
    }
  };
  const uint32_t start = time_.now;
  form.FormShow();
  ASSERT_EQ(CurrentMenu, 1);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].text, "READY=1");
  EXPECT_TRUE(shownAtReady);
  EXPECT_GE(presentsAtReady, 1u);
  int ready = 0;
  uint32_t last = start;
  int fed = 0;
  for (const TNote& n : notes) {
    if (n.text == "READY=1") {
      ++ready;
      continue;
    }
    ASSERT_EQ(n.text, "WATCHDOG=1");
    ++fed;
    // Never longer apart than the interval asked for, and not at every tick.
    EXPECT_LE(n.at - last, 300u);
    if (fed > 1) {
      EXPECT_GE(n.at - last, 150u);
    }
    last = n.at;
  }
  EXPECT_EQ(ready, 1);
  EXPECT_GE(fed, 3000 / 150 - 1);
  EXPECT_LE(time_.now - last, 300u);

  // The loop stalls: the pump goes on but no tick comes through it any more
  // (a tick that hangs, a loop stuck elsewhere). Not a note is sent, so the
  // service manager's watchdog runs out and restarts the program.
  time_.onPump = [&] {
    for (std::string& text : socket_.Drain()) notes.push_back({std::move(text), time_.now});
  };
  const size_t before = notes.size();
  Delay(3000);
  time_.onPump();
  EXPECT_EQ(notes.size(), before);
}

TEST_F(ServiceWatchdogTest, NothingIsSentWithoutAServiceManager) {
  unsetenv("NOTIFY_SOCKET");
  unsetenv("WATCHDOG_USEC");
  TfrmMain form(host_);
  time_.onPump = [&] { form.OnTick(); };
  form.FormShow();
  EXPECT_TRUE(socket_.Drain().empty());
}

// The real binary with the variables systemd sets. Run by a unit whose main
// process it is, WATCHDOG_PID names it; run by the unit's compositor
// (cage -- menushell), it names the compositor, the binary's parent, and
// the binary still feeds the watchdog. A pid further away is another
// program's watchdog.
// A set of one static menu, run by the real binary under a socket of the
// test's own.
class ServiceWatchdogBinaryTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(socket.Bound());
    WriteBmp24(dir.Path() + "/set/back.bmp", 32, 24, 0x102030u);
    WriteFile(dir.Path() + "/set/menus.dat", ScriptText({{"MainMenu", "back.bmp", "", "", ""}}));
  }
  TNotifySocket socket;
  TTempDir dir;
};

TEST_F(ServiceWatchdogBinaryTest, FedByTheMainProcessOrTheChildItStarted) {
  struct Case {
    const char* name;
    std::string watchdogPid;  // empty: not set
    bool fed;
  } cases[] = {
      {"no pid named", "", true},
      {"the parent named", std::to_string(getpid()), true},
      {"another process named", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    socket.Drain();
    TRunOptions options;
    options.termAfter = std::chrono::milliseconds(2500);
    options.environment = {{"NOTIFY_SOCKET", socket.EnvironmentName()},
                           {"WATCHDOG_USEC", "1000000"},
                           {"WATCHDOG_PID", c.watchdogPid}};
    const TRunResult r = RunBinary({"--no-dialogs", dir.Path() + "/set"}, dir.Path(), options);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> notes = socket.Drain();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), "READY=1");
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "READY=1"), 1);
    const auto fed = std::count(notes.begin(), notes.end(), "WATCHDOG=1");
    // Every half second for about two seconds and a half.
    if (c.fed) {
      EXPECT_GE(fed, 3);
    } else {
      EXPECT_EQ(fed, 0);
    }
  }
}

// No window system answers (a service started before the session's
// display variables reached it): SDL would show the menu nowhere and the
// run would look healthy. It is a failed start instead, one line naming the
// display, and the service manager never hears that it is ready.
TEST_F(ServiceWatchdogBinaryTest, NoDisplayIsAFailedStartNeverReady) {
  // As the user manager gives every unit, display or not.
  const std::string runtime = dir.Path() + "/run";
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  struct Case {
    const char* display;
    const char* waylandDisplay;
    const char* message;
  } cases[] = {
      {"", "",
       "menushell: No display to show the menu on: neither DISPLAY nor WAYLAND_DISPLAY is set "
       "(a service must be given the session's)\n"},
      {":199", "", "menushell: No display to show the menu on: no window system answers at DISPLAY=':199'\n"},
      {"", "menushell-none",
       "menushell: No display to show the menu on: no window system answers at "
       "WAYLAND_DISPLAY='menushell-none'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display) + "|" + c.waylandDisplay);
    socket.Drain();
    TRunOptions options;
    options.environment = {{"SDL_VIDEODRIVER", ""},
                           {"XDG_RUNTIME_DIR", runtime},
                           {"DISPLAY", c.display},
                           {"WAYLAND_DISPLAY", c.waylandDisplay},
                           {"NOTIFY_SOCKET", socket.EnvironmentName()},
                           {"WATCHDOG_USEC", "1000000"}};
    const TRunResult r = RunBinary({"--no-dialogs", dir.Path() + "/set"}, dir.Path(), options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_TRUE(socket.Drain().empty());
  }
}

}  // namespace
