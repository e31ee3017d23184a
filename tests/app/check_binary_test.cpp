// `menushell --check` as a user runs it: on the bundled demo, on copies of it
// broken on purpose, and with command lines it refuses. No window system is
// reachable in these runs: a check must never need one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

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
  void SetUp() override { fs::copy(MENUSHELL_DEMO_DIR, set_, fs::copy_options::recursive); }

  // Without a display and with SDL pointed at X11, anything that opened a
  // window would fail.
  TRunResult Check(const std::vector<std::string>& args) {
    TRunOptions options;
    options.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}};
    options.folder = dir_;
    return RunBinary(args, dir_, options);
  }

  TTempDir temp_;
  const fs::path dir_ = temp_.Path();
  const fs::path set_ = dir_ / "set";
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
  WriteFile((set_ / "menus.dat").string(), JoinLines(script));
  WriteSilentWav((set_ / "tune.wav").string());
  WriteFile((set_ / "noise.ogg").string(), "these bytes are no music at all");

  const TRunResult r = Check({"--check", set_.string()});
  EXPECT_EQ(r.status, 0);
  // Places are shown from where the check was started, as compilers show them.
  const std::vector<std::string> lines = CrLfLines([&] {
    std::string crlf;
    for (const char c : r.out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
  }());
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0], "set/menus.dat:" + std::to_string(button) +
                          ": warning: no menu is named 'Optoins'; did you mean 'Options'?");
  // The script comes first; the two captions over the button still lead to Options.
  for (const int i : {2, 3}) {
    EXPECT_EQ(lines[static_cast<size_t>(i)].rfind("set/data/MainMenu.mn:", 0), 0u) << lines[static_cast<size_t>(i)];
    EXPECT_NE(lines[static_cast<size_t>(i)].find(
                  ": warning: this button lies over button 2 (set/menus.dat:"),
              std::string::npos);
    EXPECT_NE(lines[static_cast<size_t>(i)].find("a click there runs 'Options' instead"), std::string::npos);
  }
  const std::string noiseLine = "set/menus.dat:" + std::to_string(noise) +
                                ": warning: music file 'noise.ogg' cannot be played: ";
  EXPECT_EQ(lines[1].substr(0, noiseLine.size()), noiseLine);
}

TEST_F(CheckBinaryTest, EveryErrorOfABrokenDemoWithItsPlace) {
  std::vector<std::string> script = CrLfLines(Slurp(set_ / "menus.dat"));
  const int hover = Replace(script, "main_start_hover.bmp", "main_start_hovr.bmp");
  const int background = Replace(script, "bg_credits2.bmp", "gone.bmp");
  WriteFile((set_ / "menus.dat").string(), JoinLines(script));
  std::vector<std::string> play = CrLfLines(Slurp(set_ / "data" / "Play.mn"));
  ASSERT_GT(play.size(), 8u);
  const std::string size = play[7];
  play[7] = size + "pt";  // the first record's font size
  WriteFile((set_ / "data" / "Play.mn").string(), JoinLines(play));

  const TRunResult r = Check({"--check", set_.string()});
  EXPECT_EQ(r.status, 1);
  const std::string first = "set/menus.dat:" + std::to_string(hover) +
                            ": error: Cannot open file main_start_hovr.bmp\n";
  EXPECT_EQ(r.out, first +
                       "set/menus.dat:" + std::to_string(background) +
                       ": error: Cannot open file gone.bmp\n"
                       "set/data/Play.mn:8: error: '" + size +
                       "pt' is not a valid integer value for the font size\n"
                       "set/data/Play.mn:8: note: set/data/Play.mn cannot be read past this point\n");
  // A start stops at the first of them, and writes the very line the check
  // writes for it.
  TRunOptions here;
  here.folder = dir_;
  const TRunResult start = RunBinary({"--no-dialogs", set_.string()}, dir_, here);
  EXPECT_EQ(start.status, 1);
  EXPECT_EQ(start.err, first);
}

// A start and a check give one text for one problem, placed alike from
// wherever they are started: in the set, above it, or with the folder given
// as an absolute path.
TEST_F(CheckBinaryTest, AStartPlacesItsErrorAsTheCheckDoes) {
  struct Case {
    const char* Name;
    std::string Mn;       // data/Play.mn
    std::string Script;   // menus.dat, "" for the demo's own
  };
  std::vector<std::string> demo = CrLfLines(Slurp(set_ / "menus.dat"));
  std::vector<std::string> px = demo;
  const int width = Find(px, "button") + 3;  // the first widget's Width
  px[static_cast<size_t>(width - 1)] = "56px";
  const std::string pxScript = JoinLines(px);
  const std::string play = Slurp(set_ / "data" / "Play.mn");
  const Case cases[] = {
      {"one empty line too many at the end of a .mn", play + "\r\n", ""},
      {"a number with a unit", play, pxScript},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(set_);
    fs::copy(MENUSHELL_DEMO_DIR, set_, fs::copy_options::recursive);
    WriteFile((set_ / "data" / "Play.mn").string(), c.Mn);
    if (!c.Script.empty()) WriteFile((set_ / "menus.dat").string(), c.Script);
    const struct {
      std::vector<std::string> Check, Start;
      fs::path From;
      std::string Prefix;
    } places[] = {
        {{"--check", "set"}, {"--no-dialogs", "set"}, dir_, "set/"},
        {{"--check", "."}, {"--no-dialogs", "."}, set_, ""},
        // Given by its absolute path from below it: shown so, as compilers do.
        {{"--check", set_.string()}, {"--no-dialogs", set_.string()}, set_ / "data", set_.string() + "/"},
    };
    for (const auto& place : places) {
      SCOPED_TRACE(place.From.string());
      TRunOptions options;
      options.folder = place.From;
      const TRunResult check = RunBinary(place.Check, dir_, options);
      const TRunResult start = RunBinary(place.Start, dir_, options);
      EXPECT_EQ(check.status, 1);
      EXPECT_EQ(start.status, 1);
      ASSERT_FALSE(check.out.empty());
      const std::string firstLine = check.out.substr(0, check.out.find('\n') + 1);
      EXPECT_EQ(start.err, firstLine);
      EXPECT_EQ(firstLine.rfind(place.Prefix + (c.Script.empty() ? "data/Play.mn:" : "menus.dat:"), 0), 0u)
          << firstLine;
    }
  }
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
