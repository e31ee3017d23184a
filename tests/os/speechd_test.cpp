// Speech through the real libspeechd client, talking to a speech-dispatcher
// of the test's own: what the menu's places say reaches the server as SSIP,
// each request cancelling the last before it speaks, and a tick never waits
// for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/config.h"
#include "engine/engine.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/spoken_focus.h"
#include "os/speech.h"
#include "support/fake_speechd.h"
#include "support/fixtures.h"
#include "support/recorders.h"
#include "support/run_binary.h"

namespace {

class SpeechdTest : public TSeamsTest {
protected:
  void SetUp() override {
    TSeamsTest::SetUp();
    Config.Speak = true;
    CurrentMenu = AddMenu("Main");
    AddWidget(CurrentMenu, "button", 10, 10, 100, 40).Caption = "Play";
    AddWidget(CurrentMenu, "button", 10, 60, 100, 40).SpokenLabel = "Options";
    AddWidget(CurrentMenu, "picture", 200, 10, 100, 40).Caption = "Welcome. Choose";
    RunState = kRunMenu;
    MouseX = MouseY = kPointerAway;
    // No real server is started for an address that does not answer.
    setenv("SPEECHD_CMD", (dir_.Path() + "/no-such-server").c_str(), 1);
  }
  void TearDown() override {
    real_.reset();
    Platform().Speech = &speech_;
    unsetenv("SPEECHD_ADDRESS");
    unsetenv("SPEECHD_CMD");
    TSeamsTest::TearDown();
  }
  void UseRealSpeech(const std::string& address) {
    setenv("SPEECHD_ADDRESS", address.c_str(), 1);
    real_ = OsMakeSpeech();
    Platform().Speech = real_.get();
  }

  TTempDir dir_;
  std::unique_ptr<TSpeech> real_;
};

TEST_F(SpeechdTest, EachFocusMoveAndHoverCancelsThenSpeaks) {
  TFakeSpeechd server(dir_.Path());
  UseRealSpeech(server.Address());
  EXPECT_EQ(server.Connections(), 0) << "nothing is opened before the first words";
  const auto tick = [](const std::string& expected, TFakeSpeechd& s) {
    SpeakChangedPlace();
    EXPECT_TRUE(s.WaitFor(expected)) << expected;
  };
  MoveFocus(TNavigation::Down);
  tick("SPEAK Play", server);
  MoveFocus(TNavigation::Down);
  tick("SPEAK Options", server);
  FocusedWidget = -1;
  MouseX = 250;
  MouseY = 30;
  tick("SPEAK Welcome. Choose", server);
  EXPECT_EQ(server.Speech(), (std::vector<std::string>{"CANCEL SELF", "SPEAK Play", "CANCEL SELF",
                                                       "SPEAK Options", "CANCEL SELF",
                                                       "SPEAK Welcome. Choose"}));
  const std::vector<std::string> commands = server.Commands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands[0].rfind("SET SELF CLIENT_NAME ", 0), 0u) << commands[0];
  EXPECT_NE(commands[0].find(":menushell:main\""), std::string::npos) << commands[0];
  EXPECT_EQ(server.Connections(), 1);
}

// A service that answers nothing holds up no tick: the connection and the
// talking happen off the tick, so the focus moves on (a tick that waited
// would hang here), and once the service answers, the newest place is said.
TEST_F(SpeechdTest, ATickNeverWaitsForTheService) {
  TFakeSpeechd server(dir_.Path());
  server.Hold();
  UseRealSpeech(server.Address());
  MoveFocus(TNavigation::Down);
  SpeakChangedPlace();
  MoveFocus(TNavigation::Down);
  SpeakChangedPlace();
  FocusedWidget = -1;
  MouseX = 250;
  MouseY = 30;
  SpeakChangedPlace();
  server.Release();
  EXPECT_TRUE(server.WaitFor("SPEAK Welcome. Choose"));
  EXPECT_EQ(server.Speech().back(), "SPEAK Welcome. Choose");
}

// A text that SSIP would take for the end of the data (a lone ".") still
// arrives whole, and a place without words cancels without speaking.
TEST_F(SpeechdTest, DataThatLooksLikeTheEndArrivesWholeAndSilenceOnlyCancels) {
  TFakeSpeechd server(dir_.Path());
  UseRealSpeech(server.Address());
  Platform().Speech->Say(".");
  ASSERT_TRUE(server.WaitFor("SPEAK ."));
  Platform().Speech->Silence();
  Platform().Speech->Say("Next");
  ASSERT_TRUE(server.WaitFor("SPEAK Next"));
  const std::vector<std::string> said = server.Speech();
  ASSERT_GE(said.size(), 4u);
  EXPECT_EQ(said.front(), "CANCEL SELF");
  EXPECT_EQ(said.back(), "SPEAK Next");
  EXPECT_EQ(said[said.size() - 2], "CANCEL SELF");
}

// stderr into a file for as long as it lives, read while a thread writes.
class TStderrFile {
public:
  explicit TStderrFile(std::string path) : path_(std::move(path)) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
  }
  ~TStderrFile() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }
  std::string Text() const { return Slurp(path_); }
  // Waits until something was written; false when nothing came in time.
  bool WaitForText() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Text().empty()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

private:
  std::string path_;
  int saved_ = -1;
};

TEST_F(SpeechdTest, WithoutAServerOneLineOnStderrAndTheMenuGoesOn) {
  std::string err;
  {
    const TStderrFile captured(dir_.Path() + "/stderr.txt");
    UseRealSpeech("unix_socket:" + dir_.Path() + "/nobody.sock");
    for (int i = 0; i < 3; ++i) {
      MoveFocus(i == 2 ? TNavigation::Up : TNavigation::Down);
      SpeakChangedPlace();
    }
    EXPECT_TRUE(captured.WaitForText());
    // Later words are dropped without a word.
    MoveFocus(TNavigation::Down);
    SpeakChangedPlace();
    real_.reset();
    err = captured.Text();
  }
  EXPECT_EQ(FocusedWidget, 1);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("menushell: Speak=1, but there is no speech service (", 0), 0u) << err;
  EXPECT_NE(err.find("): nothing is spoken\n"), std::string::npos) << err;
}

TEST_F(SpeechdTest, AServerThatGoesAwayIsToldOnceAndNothingMoreIsSaid) {
  std::string err;
  {
    const TStderrFile captured(dir_.Path() + "/stderr.txt");
    {
      TFakeSpeechd server(dir_.Path());
      UseRealSpeech(server.Address());
      Platform().Speech->Say("Play");
      ASSERT_TRUE(server.WaitFor("SPEAK Play"));
    }
    Platform().Speech->Say("Options");
    EXPECT_TRUE(captured.WaitForText());
    Platform().Speech->Say("Exit");
    real_.reset();
    err = captured.Text();
  }
  EXPECT_EQ(err, "menushell: the speech service failed (it stopped answering): nothing more is spoken\n");
}

}  // namespace
