// The service manager's notifications, received on a datagram socket of the
// test's own named in NOTIFY_SOCKET: ready once the first frame is shown,
// alive from the ticks at half the watchdog interval, also inside a long
// pumped wait, and silent once the ticks stop.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/form_main.h"
#include "bitmap/back_buffer.h"
#include "engine/config.h"
#include "engine/delay.h"
#include "menu/model.h"
#include "support/recorders.h"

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

}  // namespace
