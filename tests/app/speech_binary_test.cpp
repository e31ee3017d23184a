// The real binary with Speak=1 against a speech-dispatcher of the test's
// own: a menu whose caption lies under the pointer's first place, (0, 0),
// is spoken at the first tick; without Speak=1 no connection is made; with
// no server there is one line on stderr and the menu runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/fake_speechd.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

class SpeechBinaryTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteBmp24((set_ / "back.bmp").string(), 64, 48, 0u);
    WriteFile((set_ / "menus.dat").string(), ScriptText({{"MainMenu", "back.bmp", "", "", ""}}));
    // A caption button over the picture's top-left corner.
    WriteFile((set_ / "data" / "MainMenu.mn").string(),
              CaptionFileText({{"button", "-1", "-1", "40", "20", "clNavy", "Arial", "8", "clWhite", "Start|here",
                                "", "0"}}));
  }

  void Config(const std::string& lines) {
    WriteFile((set_ / "config.cfg").string(), "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n" + lines);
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

  TTempDir temp_;
  const fs::path dir_ = temp_.Path();
  const fs::path set_ = dir_ / "set";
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
