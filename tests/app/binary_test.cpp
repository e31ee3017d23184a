// The real binary, headless, as a user runs it: in a menu set folder, ended
// by a signal, checked by what it wrote and printed.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

// Each test builds a menu set in a temporary folder, runs the real program on it as a child
// process, and judges it by exit status, printed text and the files left behind. Status 0 stands
// for an orderly end, 1 for a start that failed and 2 for a refused command line. A run ends by a
// menu's entry command, by a frame limit, by an error, or by the signal sent after a set time, so
// a test whose menus never exit has to supply one of the others. The path members are built from
// one another in declaration order, so temp_ must stay before dir_, and dir_ before set_.
class BinaryTest : public ::testing::Test {
protected:
  void SetUp() override { fs::create_directories(set_); }
  void WriteScript(const std::string& text) { WriteFile((set_ / "menus.dat").string(), text); }
  TTempDir temp_;
  const fs::path dir_ = temp_.Path();
  const fs::path set_ = dir_ / "set";
};

// The set starts without a config.cfg, so the file compared at the end can only come from the
// program.
TEST_F(BinaryTest, RunsWithoutConfigAndWritesItBackOnSigterm) {
  WriteBmp24((set_ / "Back.bmp").string(), 64, 48, 0x0A1428u);
  // Windows-style: CR LF, a name in another case.
  WriteScript(ScriptText({{"MainMenu", "back.BMP", "", "", ""}}));
  // The menu has no entry command and would stay open for good, so the run is given 1500 ms before
  // the signal. Status 0 shows that the signal leads to an orderly shutdown, which is also when
  // the settings get written.
  const TRunResult r = RunBinary({"--no-dialogs", set_.string()}, dir_, {std::chrono::milliseconds(1500)});
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole file is compared, which pins the default values, the order of the keys and the CR LF
  // endings. A new setting that is written by default has to be added here.
  EXPECT_EQ(Slurp(set_ / "config.cfg"),
            "[PARAMS]\r\nScreenWidth=640\r\nScreenHeight=480\r\nFullScreen=0\r\nMaxScreen=0\r\n"
            "FitScreen=0\r\nMenuFileName=menus.dat\r\nBackgroundColor=clBlack\r\n");
}

// The last field of the menu record is its entry command, run when the menu opens. "Exit now"
// shows that words after the command's name do not stop it from working.
TEST_F(BinaryTest, ExitEntryCommandEndsTheRunCleanly) {
  WriteBmp24((set_ / "back.bmp").string(), 64, 48, 0u);
  // Unix-style: LF alone.
  WriteScript(JoinLines(ScriptLines({{"MainMenu", "back.bmp", "", "", "Exit now"}}), "\n"));
  WriteFile((set_ / "config.cfg").string(), "[PARAMS]\r\nTitle=Quick\r\nScreenWidth=320\r\nScreenHeight=200\r\n");
  const TRunResult r = RunBinary({"--no-dialogs", set_.string()}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string config = Slurp(set_ / "config.cfg");
  // Only the settings given beforehand are looked for, since the file may also hold keys the
  // program fills in with defaults.
  EXPECT_NE(config.find("Title=Quick\r\n"), std::string::npos);
  EXPECT_NE(config.find("ScreenWidth=320\r\n"), std::string::npos);
}

TEST_F(BinaryTest, BrokenMenuSetsReportTheMessageAndEndWithFailure) {
  struct Case {
    const char* name;
    const char* script;  // nullptr: no script at all
    const char* config;
    const char* message;
  } cases[] = {
      // A problem of the menu data is placed as --check places it, from
      // where the program was started.
      {"no script", nullptr, "", "set/menus.dat: error: File not found\n"},
      {"missing background", "1\r\nMainMenu\r\nnothere.bmp\r\n", "",
       "set/menus.dat:3: error: Cannot open file nothere.bmp\n"},
      {"bad number", "x1y\r\n", "", "set/menus.dat:1: error: Invalid numeric input 'x1y' for the menu count\n"},
      {"no menu", "0\r\n", "", "set/menus.dat:1: error: The menu script menus.dat holds no menu\n"},
      {"bad colour", "1\r\n", "[PARAMS]\r\nBackgroundColor=clPink\r\n",
       "menushell: 'clPink' is not a valid integer value.\n"},
      {"zero width", "1\r\n", "[PARAMS]\r\nScreenWidth=0\r\n",
       "menushell: Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384.\n"},
      // The menus load while the window starts; a failure of a step that
      // comes first is still the one reported, and the only one.
      {"zero width and no script", nullptr, "[PARAMS]\r\nScreenWidth=0\r\n",
       "menushell: Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384.\n"},
      {"bad colour and bad number", "x1y\r\n", "[PARAMS]\r\nBackgroundColor=clPink\r\n",
       "menushell: 'clPink' is not a valid integer value.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one folder, so the script of the case before must go first; otherwise a case
    // with nullptr would find it. Removing a file that is not there is no error.
    fs::remove(set_ / "menus.dat");
    if (c.script) WriteScript(c.script);
    // Written for every case, even as an empty file, so that no bad setting carries over into the
    // next one.
    WriteFile((set_ / "config.cfg").string(), c.config);
    TRunOptions options;
    // Starting in the folder above the set is what makes the places read "set/menus.dat", although
    // the set itself is passed by its full path.
    options.folder = dir_;
    const TRunResult r = RunBinary({"--no-dialogs", set_.string()}, dir_, options);
    EXPECT_EQ(r.status, 1);
    // Equality, not a search: in "zero width and no script" a second line about the absent script
    // would fail the test.
    EXPECT_EQ(r.err, c.message);
  }
}

TEST_F(BinaryTest, CommandLineAnswersWithoutAWindow) {
  TRunResult help = RunBinary({"--help"}, dir_);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: menushell [--no-dialogs] [--menu NAME] [--watch] [FOLDER]"),
            std::string::npos);
  TRunResult version = RunBinary({"--version"}, dir_);
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
  // the version number open.
  EXPECT_EQ(version.out.rfind("menushell ", 0), 0u);
  TRunResult unknown = RunBinary({"--fast"}, dir_);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "menushell: unknown option '--fast'; try 'menushell --help'\n");
}

// No case needs a menu set, as the command line is refused before one is loaded. Limits are tried
// just outside the range, such as 0 for --ticks, and "-1" must be taken as the option's value, not
// as another option.
TEST_F(BinaryTest, UsageErrorsEndWithStatusTwoAndSayWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--menu"}, "--menu needs a menu name"},
      {{"--screenshot"}, "--screenshot needs the name of the PNG file to write"},
      {{"--screenshot", "a.png", "--ticks", "0"}, "--ticks needs a number from 1 to 1000000"},
      {{"--ticks", "2"}, "--ticks goes with --screenshot or --screenshot-all"},
      {{"--exit-after-frames", "-1"}, "--exit-after-frames needs a number from 1 to 1000000"},
      {{"--check", "--watch"}, "--check, --screenshot, --screenshot-all, --watch and --edit cannot be combined"},
      {{"--screenshot", "a.png", "--screenshot-all", "d"},
       "--check, --screenshot, --screenshot-all, --watch and --edit cannot be combined"},
      {{"--edit", "--check"}, "--check, --screenshot, --screenshot-all, --watch and --edit cannot be combined"},
      {{"--edit", "--watch"}, "--check, --screenshot, --screenshot-all, --watch and --edit cannot be combined"},
      {{"--edit", "--screenshot", "a.png", "--check"},
       "--check, --screenshot, --screenshot-all, --watch and --edit cannot be combined"},
      {{"--edit", "--screenshot", "a.png", "--hover", "1"},
       "--hover and --checked do not go with --edit; --focus selects a widget there"},
      {{"--edit", "--presenter", "gpu"}, "--presenter does not go with --edit, whose window draws in its own way"},
      {{"--screenshot-all"}, "--screenshot-all needs the folder to write the pictures into"},
      {{"--screenshot-all", "d", "--menu", "A"},
       "--menu does not go with --screenshot-all, which draws every menu"},
      {{"--screenshot", "a.png", "--hover", "-1"},
       "--hover needs a widget number (0, 1, ... as --check prints them)"},
      {{"--screenshot", "a.png", "--checked", "x"},
       "--checked needs a widget number (0, 1, ... as --check prints them)"},
      {{"--screenshot", "a.png", "--focus"},
       "--focus needs a widget number (0, 1, ... as --check prints them)"},
      {{"--screenshot", "a.png", "--focus", "1", "--focus", "2"},
       "--focus is given once: the arrows focus one widget"},
      {{"--hover", "1"}, "--hover, --focus and --checked go with --screenshot"},
      {{"--screenshot-all", "d", "--checked", "1"}, "--hover, --focus and --checked go with --screenshot"},
      {{"--check", "--menu", "A"}, "--menu does not go with --check"},
      {{"a", "b"}, "more than one folder given"},
      {{"--presenter"}, "--presenter needs 'surface' or 'gpu'"},
      {{"--presenter", "vulkan"}, "--presenter needs 'surface' or 'gpu'"},
      {{"--check", "--presenter", "gpu"},
       "--presenter goes with a window, not with --check, --screenshot or --screenshot-all"},
  };
  for (const auto& c : cases) {
    // The cases have no names, so the expected message tells which one failed; the cases on
    // combined options share theirs.
    SCOPED_TRACE(c.message);
    const TRunResult r = RunBinary(c.args, dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("menushell: ") + c.message + "; try 'menushell --help'\n");
  }
}

// A driver that offers no way to draw the window asked for ends the start
// with one line and status 1, never a crash; what it offers still runs.
TEST_F(BinaryTest, APresenterTheDriverDoesNotOfferIsAStartError) {
  WriteBmp24((set_ / "back.bmp").string(), 64, 48, 0u);
  WriteScript(JoinLines(ScriptLines({{"MainMenu", "back.bmp", "", "", "Exit"}}), "\n"));
  TRunOptions dummy;
  // SDL's dummy driver needs no display, and offers no GPU drawing for the first run to use.
  dummy.environment = {{"SDL_VIDEODRIVER", "dummy"}};
  const TRunResult gpu =
      RunBinary({"--no-dialogs", "--presenter", "gpu", set_.string()}, dir_, dummy);
  EXPECT_EQ(gpu.status, 1);
  // The reason after the prefix is left open, so the line count below is what rules out further
  // output.
  EXPECT_EQ(gpu.err.rfind("menushell: Unable to draw in the window: ", 0), 0u) << gpu.err;
  EXPECT_EQ(std::count(gpu.err.begin(), gpu.err.end(), '\n'), 1) << gpu.err;

  const TRunResult surface =
      RunBinary({"--no-dialogs", "--presenter", "surface", set_.string()}, dir_, dummy);
  // The same set and driver now succeed, so the failure above came from the presenter alone; the
  // entry command Exit ends this run.
  EXPECT_EQ(surface.status, 0) << surface.err;
  EXPECT_EQ(surface.err, "");
}

TEST_F(BinaryTest, MenuOptionStartsOnTheNamedMenuAndRunsItsEntryCommand) {
  WriteBmp24((set_ / "back.bmp").string(), 64, 48, 0u);
  // Only the second menu ends the run by itself.
  WriteScript(JoinLines(ScriptLines({{"MainMenu", "back.bmp", "", "", ""}, {"Last", "back.bmp", "", "", "Exit"}}),
                        "\n"));
  const TRunResult started = RunBinary({"--no-dialogs", "--menu", "Last", set_.string()}, dir_);
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_EQ(started.err, "");

  // Menu names are matched by exact case here, unlike picture file names, and the near miss is
  // only suggested. The status is 1, not 2, because the name can be judged only once the script
  // has been read.
  const TRunResult unknown = RunBinary({"--no-dialogs", "--menu", "last", set_.string()}, dir_);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "menushell: The menu script menus.dat has no menu named 'last'; did you mean 'Last'?\n");
}

TEST_F(BinaryTest, ExitAfterFramesClosesInOrderAndTellsTheFirstFrame) {
  WriteBmp24((set_ / "back.bmp").string(), 64, 48, 0u);
  WriteScript(JoinLines(ScriptLines({{"MainMenu", "back.bmp", "", "", ""}}), "\n"));
  const TRunResult r =
      RunBinary({"--no-dialogs", "--exit-after-frames", "3", set_.string()}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  // Only the start of the line is fixed; what follows it may differ from run to run.
  EXPECT_EQ(r.err.rfind("menushell: first frame presented ", 0), 0u) << r.err;
  EXPECT_TRUE(fs::exists(set_ / "config.cfg"));
}

TEST_F(BinaryTest, DemoMenuSetRunsHeadless) {
  // SetUp has already made set_, so the recursive copy puts the demo's contents straight into it.
  fs::copy(MENUSHELL_DEMO_DIR, set_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const TRunResult r = RunBinary({"--no-dialogs", set_.string()}, dir_, {std::chrono::milliseconds(2000)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(set_ / "config.cfg"));
}

// A deployment swaps the whole set under the name the kiosk runs it by
// (ln -sfn new current, atomically): --watch enters the new folder and
// shows its menus, and the new set's config.cfg is not written over with
// the settings read from the old one.
TEST_F(BinaryTest, WatchFollowsALinkTurnedToANewSet) {
  const fs::path deploy = dir_ / "deploy";
  for (const char* version : {"v1", "v2"}) {
    fs::create_directories(deploy / version);
    WriteBmp24((deploy / version / "back.bmp").string(), 64, 48, 0x0A1428u);
    WriteFile((deploy / version / "menus.dat").string(), ScriptText({{"MainMenu", "back.bmp", "", "", ""}}));
    // Just three keys are given. A write-back would add the defaults, such as FullScreen=0, so the
    // exact comparison at the end notices it even if the title were right.
    WriteFile((deploy / version / "config.cfg").string(),
              std::string("[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\nTitle=") + version + "\r\n");
  }
  // The target "v1" is relative to the link's own folder, not to the folder the test runs in.
  fs::create_directory_symlink("v1", deploy / "current");
  // RunBinary blocks until the program ends, so the swap needs a thread of its own. It comes at
  // 800 ms, when the menus should be up, and leaves about 1700 ms for the change to be noticed
  // before the signal at 2500 ms.
  std::thread deployment([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    fs::create_directory_symlink("v2", deploy / "next");
    // Renaming over the old link replaces it in one step, so there is no moment at which "current"
    // is missing.
    fs::rename(deploy / "next", deploy / "current");
  });
  const TRunResult r =
      RunBinary({"--no-dialogs", "--watch", "deploy/current"}, dir_,
                {.termAfter = std::chrono::milliseconds(2500), .folder = dir_});
  // Joined before the checks: a failed ASSERT returns at once, and destroying a thread that is
  // still joinable would end the whole test program.
  deployment.join();
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string named = "menushell: " + (dir_ / "deploy/current").string() + " names another folder now: loading it\n";
  const size_t at = r.err.find(named);
  ASSERT_NE(at, std::string::npos) << r.err;
  // The reload must be reported on the very next line, so the search starts at the first message
  // and has to hit exactly where that one ends.
  EXPECT_EQ(r.err.find("menushell: menus reloaded\n", at), at + named.size()) << r.err;
  EXPECT_EQ(Slurp(deploy / "v2/config.cfg"), "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\nTitle=v2\r\n");
}

}  // namespace
