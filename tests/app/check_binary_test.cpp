// `menushell --check` as a user runs it: on the bundled demo, on copies of it
// broken on purpose, and with command lines it refuses. No window system is
// reachable in these runs: a check must never need one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

void WriteCrLf(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& line : lines) out << line << "\r\n";
}

// The number (from 1) of the first line equal to `text` after line `after`.
int Find(const std::vector<std::string>& lines, const std::string& text, int after = 0) {
  for (size_t i = static_cast<size_t>(after); i < lines.size(); ++i) {
    if (lines[i] == text) return static_cast<int>(i + 1);
  }
  ADD_FAILURE() << "the demo has no line " << text;
  return 0;
}

// Replaces the first line equal to `from` after line `after`; returns its number.
int Replace(std::vector<std::string>& lines, const std::string& from, const std::string& to,
            int after = 0) {
  const int line = Find(lines, from, after);
  if (line > 0) lines[static_cast<size_t>(line - 1)] = to;
  return line;
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CheckBinaryTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("menushell_check_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    set_ = dir_ / "set";
    fs::copy(MENUSHELL_DEMO_DIR, set_, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Without a display and with SDL pointed at X11, anything that opened a
  // window would fail.
  TRunResult Check(const std::vector<std::string>& args) {
    TRunOptions options;
    options.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}};
    return RunBinary(args, dir_, options);
  }

  fs::path dir_, set_;
};

TEST_F(CheckBinaryTest, TheDemoHasNoProblemAndIsLeftAsItWas) {
  const std::vector<std::string> before = Listing(set_);
  const std::string config = Slurp(set_ / "config.cfg");
  const TRunResult r = Check({"--check", set_.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Listing(set_), before);
  EXPECT_EQ(Slurp(set_ / "config.cfg"), config);
}

TEST_F(CheckBinaryTest, WarningsAloneEndWithSuccess) {
  // The caption over the button still leads to the Options menu.
  std::vector<std::string> script = CrLfLines(Slurp(set_ / "menus.dat"));
  const int button = Replace(script, "Options", "Optoins");
  // Music is opened by the audio library's own decoders, without a device.
  ASSERT_EQ(script.at(5), "");
  script[5] = "PlayMusic:tune.wav";
  const int noise = Find(script, "Credits3") + 4;
  ASSERT_EQ(script.at(static_cast<size_t>(noise - 1)), "");
  script[static_cast<size_t>(noise - 1)] = "PlayMusic:noise.ogg";
  WriteCrLf(set_ / "menus.dat", script);
  WriteSilentWav((set_ / "tune.wav").string());
  std::ofstream(set_ / "noise.ogg") << "these bytes are no music at all";

  const TRunResult r = Check({"--check", set_.string()});
  EXPECT_EQ(r.status, 0);
  const std::string expected = "menus.dat:" + std::to_string(button) +
                               ": warning: no menu is named 'Optoins'\n"
                               "menus.dat:" + std::to_string(noise) +
                               ": warning: music file 'noise.ogg' cannot be played: ";
  EXPECT_EQ(r.out.substr(0, expected.size()), expected);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
}

TEST_F(CheckBinaryTest, EveryErrorOfABrokenDemoWithItsPlace) {
  std::vector<std::string> script = CrLfLines(Slurp(set_ / "menus.dat"));
  const int hover = Replace(script, "main_start_hover.bmp", "main_start_hovr.bmp");
  const int background = Replace(script, "bg_credits2.bmp", "gone.bmp");
  WriteCrLf(set_ / "menus.dat", script);
  std::vector<std::string> play = CrLfLines(Slurp(set_ / "data" / "Play.mn"));
  ASSERT_GT(play.size(), 8u);
  const std::string size = play[7];
  play[7] = size + "pt";  // the first record's font size
  WriteCrLf(set_ / "data" / "Play.mn", play);

  const TRunResult r = Check({"--check", set_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "menus.dat:" + std::to_string(hover) +
                       ": error: Cannot open file main_start_hovr.bmp\n"
                       "menus.dat:" + std::to_string(background) +
                       ": error: Cannot open file gone.bmp\n"
                       "data/Play.mn:8: error: '" + size + "pt' is not a valid integer value\n"
                       "data/Play.mn:8: note: data/Play.mn cannot be read past this point\n");
  // A start stops at the first of them, with the message unchanged.
  const TRunResult start = RunBinary({"--no-dialogs", set_.string()}, dir_);
  EXPECT_EQ(start.status, 1);
  EXPECT_EQ(start.err, "menushell: Cannot open file main_start_hovr.bmp.\n");
}

TEST_F(CheckBinaryTest, CommandLinesItRefuse) {
  const TRunResult two = Check({"--check", set_.string(), set_.string()});
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.err, "menushell: more than one folder given; try 'menushell --help'\n");
  const TRunResult missing = Check({"--check", (dir_ / "nowhere").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("cannot open the folder"), std::string::npos);
}

}  // namespace
