// The real binary with Speak=1 against a speech-dispatcher of the test's
// own: a menu whose caption lies under the pointer's first place, (0, 0),
// is spoken at the first tick; without Speak=1 no connection is made; with
// no server there is one line on stderr and the menu runs on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fake_speechd.h"
#include "support/fixtures.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

class SpeechBinaryTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("menushell_speech_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    set_ = dir_ / "set";
    fs::create_directories(set_ / "data");
    WriteBmp24((set_ / "back.bmp").string(), 64, 48, 0u);
    std::ofstream(set_ / "menus.dat", std::ios::binary) << "1\r\nMainMenu\r\nback.bmp\r\n\r\n\r\n\r\n0\r\n";
    // A caption button over the picture's top-left corner.
    std::ofstream(set_ / "data" / "MainMenu.mn", std::ios::binary)
        << "button\r\n-1\r\n-1\r\n40\r\n20\r\nclNavy\r\nArial\r\n8\r\nclWhite\r\nStart|here\r\n\r\n0\r\n\r\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Config(const std::string& lines) {
    std::ofstream(set_ / "config.cfg", std::ios::binary) << "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n" << lines;
  }
  TRunResult Run(const std::string& address) {
    TRunOptions options;
    options.environment = {{"SPEECHD_ADDRESS", address},
                           {"SPEECHD_CMD", (dir_ / "no-such-server").string()}};
    return RunBinary({"--no-dialogs", "--exit-after-frames", "20", set_.string()}, dir_, options);
  }
  // stderr without the line that tells the first frame.
  static std::string Others(const std::string& err) {
    std::string out;
    size_t start = 0;
    while (start < err.size()) {
      const size_t end = err.find('\n', start);
      const std::string line = err.substr(start, end == std::string::npos ? end : end - start + 1);
      if (line.rfind("menushell: first frame presented ", 0) != 0) out += line;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  }

  fs::path dir_, set_;
};

TEST_F(SpeechBinaryTest, SpeakSaysTheCaptionUnderThePointer) {
  TFakeSpeechd server(dir_.string());
  Config("Speak=1\r\n");
  const TRunResult r = Run(server.Address());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Others(r.err), "");
  EXPECT_TRUE(server.WaitFor("SPEAK Start here"));
  EXPECT_EQ(server.Speech(), (std::vector<std::string>{"CANCEL SELF", "SPEAK Start here"}));
  // Speak is read, never written.
  EXPECT_NE(Slurp(set_ / "config.cfg").find("\r\nSpeak=1\r\n"), std::string::npos);
}

TEST_F(SpeechBinaryTest, WithoutSpeakNoConnectionIsMade) {
  TFakeSpeechd server(dir_.string());
  for (const char* lines : {"", "Speak=0\r\n"}) {
    SCOPED_TRACE(lines);
    Config(lines);
    const TRunResult r = Run(server.Address());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Others(r.err), "");
  }
  EXPECT_EQ(server.Connections(), 0);
}

TEST_F(SpeechBinaryTest, WithoutAServerOneLineAndTheMenuRuns) {
  Config("Speak=1\r\n");
  const TRunResult r = Run("unix_socket:" + (dir_ / "nobody.sock").string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("menushell: first frame presented "), std::string::npos) << r.err;
  const std::string speech = Others(r.err);
  EXPECT_EQ(std::count(speech.begin(), speech.end(), '\n'), 1) << r.err;
  EXPECT_EQ(speech.rfind("menushell: Speak=1, but there is no speech service (", 0), 0u) << r.err;
}

}  // namespace
