// menushell --screenshot as an author runs it, with no display at all: the
// PNG holds exactly what the renderer composes for that menu after that many
// ticks, and nothing of the menu's entry command happens. Widgets shown
// hovered, focused or checked look as the pointer, the arrows and a click
// make them look in a run; --screenshot-all draws every menu the same way and
// tells how each is reached.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "menu/renderer.h"
#include "formats/image_reader.h"
#include "os/paths.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/run_binary.h"
#include "support/shared_state.h"

namespace fs = std::filesystem;

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSharedState();
    WriteFile("set/config.cfg", "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
    WriteBmp24("set/back.bmp", 64, 48, [](int x, int y) { return MakePixel(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), 90); });
    // A strip of three 10 x 8 frames: red, green, blue.
    WriteBmp24("set/strip.bmp", 30, 8, [](int x, int) {
      return x < 10 ? 0xFF0000u : x < 20 ? 0x00FF00u : 0x0000FFu;
    });
    // The main menu would end the run and start music if its entry ran.
    WriteFile("set/menus.dat",
              ScriptText({{"MainMenu", "back.bmp", "", "", "Exit",
                           {{"button", "5", "6", "10", "8", "strip.bmp", "strip.bmp", "1", "Exit", "0", "0"}}},
                          {"Other", "strip.bmp", "", "", "PlayMusic:none.ogg"}}));
  }
  void TearDown() override { ResetSharedState(); }

  // With no display and SDL pointed at X11, anything that opened a window or
  // needed the X server would fail.
  TRunResult Shoot(const std::vector<std::string>& args) {
    TRunOptions options;
    options.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}};
    return RunBinary(args, dir_.Path(), options);
  }

  // What the renderer composes for the menu after the ticks, in this
  // process; `act` first does to the loaded menu what a user would, and
  // `tick` runs before each composition.
  TBitmap Composed(const std::string& menu, int ticks, const std::string& folder = "set",
                   const std::function<void()>& act = {},
                   const std::function<void()>& tick = {}) {
    ResetSharedState();
    const std::string previous = fs::current_path().string();
    fs::current_path(fs::path(dir_.Path()) / folder);
    SetExeDir(fs::current_path().string());
    LoadConfig("config.cfg");
    CreateBackBuffer(Config.ScreenWidth, Config.ScreenHeight);
    LoadMenus();
    fs::current_path(previous);
    for (size_t i = 0; i < Menus.size(); ++i)
      if (Menus[i].Name == menu) CurrentMenu = static_cast<int32_t>(i);
    RunState = kRunMenu;
    if (act) act();
    for (int t = 0; t < ticks; ++t) {
      if (tick) tick();
      RenderMenu();
      ++FrameCount;
    }
    TBitmap image = *BackBuffer.Bitmap;
    ResetSharedState();
    return image;
  }

  static TBitmap ReadPng(const fs::path& path) {
    const std::string bytes = Slurp(path);
    return DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  TTempDir dir_;
};

TEST_F(ScreenshotTest, WritesWhatTheRendererComposesAfterTheTicksWithoutTheEntryCommand) {
  struct Case {
    std::vector<std::string> args;
    const char* menu;
    int ticks;
  } cases[] = {
      {{"--screenshot", "main.png", "set"}, "MainMenu", 1},
      // The button's strip has moved on to its third frame.
      {{"--screenshot", "main.png", "--ticks", "2", "set"}, "MainMenu", 2},
      {{"--screenshot", "main.png", "--menu", "Other", "set"}, "Other", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 2]);
    fs::remove(fs::path(dir_.Path()) / "main.png");
    const TRunResult r = Shoot(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const TBitmap shot = ReadPng(fs::path(dir_.Path()) / "main.png");
    const TBitmap want = Composed(c.menu, c.ticks);
    ASSERT_EQ(shot.Width, want.Width);
    ASSERT_EQ(shot.Height, want.Height);
    EXPECT_EQ(shot.Pixels, want.Pixels);
  }
  // Only read: the configuration was not written back.
  EXPECT_EQ(Slurp(fs::path(dir_.Path()) / "set/config.cfg"),
            "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
}

TEST_F(ScreenshotTest, AnUnknownMenuOrAnUnwritableFileEndsWithStatusOne) {
  const TRunResult unknown = Shoot({"--screenshot", "x.png", "--menu", "Nowhere", "set"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "menushell: The menu script menus.dat has no menu named 'Nowhere'.\n");
  EXPECT_FALSE(fs::exists(fs::path(dir_.Path()) / "x.png"));

  const TRunResult unwritable = Shoot({"--screenshot", "no/such/folder/x.png", "set"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err.rfind("menushell: Cannot write ", 0), 0u) << unwritable.err;
}

// The start is the window's, step for step, but for the colour: only a
// window shows it, so a colour the window refuses does not stop a picture.
TEST_F(ScreenshotTest, StartsAsTheWindowDoesButNeverTakesTheColour) {
  struct Case {
    const char* name;
    const char* config;
    const char* script;  // nullptr: the fixture's
    const char* err;     // empty: the picture is written
  } cases[] = {
      {"a colour the window refuses",
       "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\nBackgroundColor=clPink\r\n", nullptr, ""},
      {"that colour and a width no start accepts",
       "[PARAMS]\r\nScreenWidth=0\r\nBackgroundColor=clPink\r\n", nullptr,
       "menushell: Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384.\n"},
      {"no menu", "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n", "0\r\n",
       "set/menus.dat:1: error: The menu script menus.dat holds no menu\n"},
  };
  const fs::path png = fs::path(dir_.Path()) / "x.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("set/config.cfg", c.config);
    if (c.script) WriteFile("set/menus.dat", c.script);
    fs::remove(png);
    const TRunResult r = Shoot({"--screenshot", "x.png", "set"});
    const bool written = std::string(c.err).empty();
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, written ? 0 : 1);
    EXPECT_EQ(fs::exists(png), written);
  }
}

// A menu of every kind, each with a hover image of its own, and checkbox
// marks; a click on the checkbox runs nothing, and the main menu's entry
// command would end the run.
void WriteStatesSet() {
  WriteFile("states/config.cfg", "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
  WriteBmp24("states/back.bmp", 64, 48, [](int x, int y) {
    return MakePixel(static_cast<uint8_t>(x * 3), 40, static_cast<uint8_t>(y * 5));
  });
  WriteBmp24("states/n.bmp", 10, 8, 0xFF0000u);
  WriteBmp24("states/h.bmp", 10, 8, 0xFFFF00u);
  WriteBmp24("states/n2.bmp", 10, 8, 0x00FF00u);
  WriteBmp24("states/h2.bmp", 10, 8, 0x0000FFu);
  WriteBmp24("states/on.bmp", 4, 4, 0xFFFFFFu);
  WriteBmp24("states/off.bmp", 4, 4, 0x808080u);
  WriteFile("states/menus.dat",
            ScriptText({{"MainMenu", "back.bmp", "on.bmp", "off.bmp", "Exit",
                         {{"button", "2", "2", "10", "8", "n.bmp", "h.bmp", "0", "Exit", "0", "0"},
                          {"checkbox", "2", "20", "10", "8", "n.bmp", "h.bmp", "0", "", "0"},
                          {"picture", "30", "2", "10", "8", "n.bmp", "h.bmp", "0", "", "0"},
                          {"button", "30", "20", "10", "8", "n2.bmp", "h2.bmp", "0", "Exit", "0", "0"}}}}));
}

// Where a user's pointer rests: over no widget of the states set.
constexpr int kRestX = 60, kRestY = 45;

// The pointer over each widget in turn (its centre), as a move there marks
// it; together, the widgets any of those moves marked.
void PointerOver(const std::vector<int>& widgets) {
  std::vector<bool> hovered(Menus[0].Widgets.size(), false);
  for (const int n : widgets) {
    const TMenuWidget& w = Menus[0].Widgets[static_cast<size_t>(n)];
    TrackPointer(w.X + w.Width / 2, w.Y + w.Height / 2);
    for (size_t i = 0; i < hovered.size(); ++i) hovered[i] = hovered[i] || Menus[0].Widgets[i].Hovered;
  }
  for (size_t i = 0; i < hovered.size(); ++i) Menus[0].Widgets[i].Hovered = hovered[i];
}

TEST_F(ScreenshotTest, StatesShowWhatThePointerTheArrowsAndAClickShow) {
  WriteStatesSet();
  const std::string config = Slurp(fs::path(dir_.Path()) / "states/config.cfg");
  const auto rest = [] { TrackPointer(kRestX, kRestY); };
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int ticks;
    std::function<void()> act, tick;
  } cases[] = {
      {"hover on a button", {"--hover", "0"}, 1, {}, [] { PointerOver({0}); }},
      {"hover on a checkbox and a picture", {"--hover", "1", "--hover", "2"}, 1, {},
       [] { PointerOver({1, 2}); }},
      // The first arrow focuses the widget nearest the top left, the next
      // one to the right skips the picture.
      {"focus reached by the arrows", {"--focus", "3"}, 1,
       [] {
         MoveFocus(TNavigation::Down);
         MoveFocus(TNavigation::Right);
         ASSERT_EQ(FocusedWidget, 3);
       },
       rest},
      {"focus over three ticks", {"--focus", "3", "--ticks", "3"}, 3,
       [] {
         MoveFocus(TNavigation::Down);
         MoveFocus(TNavigation::Right);
       },
       rest},
      // A click on the checkbox, and the pointer moved off it again.
      {"a checkbox a click checked", {"--checked", "1"}, 1,
       [] {
         MouseDown = true;
         TrackPointer(7, 24);
         ASSERT_TRUE(Menus[0].Widgets[1].Checked);
       },
       rest},
      {"all at once", {"--checked", "1", "--hover", "1", "--focus", "0"}, 1,
       [] {
         MouseDown = true;
         TrackPointer(7, 24);
         MoveFocus(TNavigation::Up);
       },
       [] {
         TrackPointer(kRestX, kRestY);
         Menus[0].Widgets[1].Hovered = true;
       }},
  };
  const fs::path png = fs::path(dir_.Path()) / "state.png";
  const TBitmap idle = Composed("MainMenu", 1, "states");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(png);
    std::vector<std::string> args{"--screenshot", "state.png"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("states");
    const TRunResult r = Shoot(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const TBitmap shot = ReadPng(png);
    const TBitmap want = Composed("MainMenu", c.ticks, "states", c.act, c.tick);
    ASSERT_EQ(shot.Width, want.Width);
    ASSERT_EQ(shot.Height, want.Height);
    EXPECT_EQ(shot.Pixels, want.Pixels);
    EXPECT_NE(shot.Pixels, idle.Pixels) << "the state does not show";
  }
  EXPECT_EQ(Slurp(fs::path(dir_.Path()) / "states/config.cfg"), config);
}

TEST_F(ScreenshotTest, AWidgetNumberTheMenuCannotTakeEndsWithStatusOne) {
  WriteStatesSet();
  struct Case {
    std::vector<std::string> options;
    const char* err;
  } cases[] = {
      {{"--hover", "4"},
       "menushell: --hover 4: the menu 'MainMenu' has no widget 4 (its widgets are numbered 0 to 3).\n"},
      {{"--checked", "1", "--focus", "70000"},
       "menushell: --focus 70000: the menu 'MainMenu' has no widget 70000 (its widgets are "
       "numbered 0 to 3).\n"},
      {{"--focus", "2"},
       "menushell: --focus 2: widget 2 of the menu 'MainMenu' is a picture, which the arrows "
       "never focus.\n"},
      {{"--checked", "0"},
       "menushell: --checked 0: widget 0 of the menu 'MainMenu' is a button, not a checkbox.\n"},
  };
  const fs::path png = fs::path(dir_.Path()) / "state.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args{"--screenshot", "state.png"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("states");
    const TRunResult r = Shoot(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(png));
  }
  // A button under a picture at its centre is no stop of the arrows.
  WriteFile("covered/config.cfg", "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
  WriteBmp24("covered/back.bmp", 64, 48, 0x102030u);
  WriteBmp24("covered/n.bmp", 10, 8, 0xFF0000u);
  WriteFile("covered/menus.dat",
            ScriptText({{"MainMenu", "back.bmp", "n.bmp", "n.bmp", "",
                         {{"button", "2", "2", "10", "8", "n.bmp", "n.bmp", "0", "Exit", "0", "0"},
                          {"picture", "0", "0", "10", "8", "n.bmp", "n.bmp", "0", "", "0"}}}}));
  const TRunResult covered = Shoot({"--screenshot", "x.png", "--focus", "0", "covered"});
  EXPECT_EQ(covered.status, 1);
  EXPECT_EQ(covered.err,
            "menushell: --focus 0: widget 0 of the menu 'MainMenu' is covered at its centre or "
            "belongs to the stop of the widget under it, so the arrows never stop at it.\n");
  // A menu without widgets says so.
  const TRunResult none = Shoot({"--screenshot", "x.png", "--menu", "Other", "--hover", "0", "set"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "menushell: --hover 0: the menu 'Other' has no widget 0 (it has no widgets).\n");
}

// Five menus: the main menu, one a button leads to, one its timed chain
// leads to, and one nothing reaches, whose name no file system takes as it
// is; the main menu's entry command would end the run.
TEST_F(ScreenshotTest, AllMenusArePicturedAndTheSheetTellsHowEachIsReached) {
  WriteFile("all/config.cfg", "[PARAMS]\r\nScreenWidth=40\r\nScreenHeight=30\r\n");
  WriteBmp24("all/a.bmp", 40, 30, 0x203040u);
  WriteBmp24("all/b.bmp", 30, 20, 0x804020u);  // smaller than the picture
  WriteBmp24("all/c.bmp", 40, 30, [](int x, int y) { return MakePixel(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 0); });
  WriteBmp24("all/s.bmp", 30, 8, [](int x, int) { return x < 10 ? 0xFF0000u : x < 20 ? 0x00FF00u : 0x0000FFu; });
  WriteFile("all/menus.dat",
            ScriptText({{"MainMenu", "c.bmp", "", "", "Exit",
                         {{"button", "2", "2", "10", "8", "s.bmp", "s.bmp", "1", "Options", "0", "0"},
                          {"picture", "20", "2", "10", "8", "s.bmp", "s.bmp", "1", "Hidden", "0"}}},
                        {"Options", "b.bmp", "", "", "WaitAndGoToNext:100",
                         {{"button", "2", "2", "10", "8", "s.bmp", "s.bmp", "1", "PreviousMenu", "0", "0"}}},
                        {"Credits", "a.bmp", "", "", "PlayMusic:none.ogg"},
                        {"Or/<ph>&an", "b.bmp", "", "", "",
                         {{"button", "2", "2", "10", "8", "s.bmp", "s.bmp", "1", "Credits", "0", "0"}}},
                        {"Hidden", "a.bmp", "", "", ""}}));
  const std::string config = Slurp(fs::path(dir_.Path()) / "all/config.cfg");
  const TRunResult r = Shoot({"--screenshot-all", "out/pictures", "--ticks", "2", "all"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const fs::path out = fs::path(dir_.Path()) / "out/pictures";

  struct Menu {
    const char* name;
    const char* file;
    std::vector<std::string> reach;  // each in the sheet, in this order
  } menus[] = {
      {"MainMenu", "00-MainMenu.png", {"shown at start"}},
      {"Options", "01-Options.png", {"from MainMenu: widget 0 (button) runs &#39;Options&#39;"}},
      {"Credits", "02-Credits.png",
       {"timed chain from Options: its entry command &#39;WaitAndGoToNext:100&#39;",
        "from Or/&lt;ph&gt;&amp;an: widget 0 (button) runs &#39;Credits&#39;"}},
      {"Or/<ph>&an", "03-Or__ph_&an.png",
       {"not reachable: no command or chain from the main menu leads to it"}},
      {"Hidden", "04-Hidden.png", {"not reachable: no command or chain from the main menu leads to it"}},
  };
  const std::string sheet = Slurp(out / "index.html");
  size_t at = 0;
  for (const Menu& m : menus) {
    SCOPED_TRACE(m.name);
    // Each picture is the one --screenshot --menu draws.
    const TBitmap shot = ReadPng(out / m.file);
    const TBitmap want = Composed(m.name, 2, "all");
    ASSERT_EQ(shot.Width, want.Width);
    ASSERT_EQ(shot.Height, want.Height);
    EXPECT_EQ(shot.Pixels, want.Pixels);
    // The sheet shows it, in script order, with the ways into it.
    std::string src = m.file;
    if (const size_t amp = src.find('&'); amp != std::string::npos) src.replace(amp, 1, "&amp;");
    at = sheet.find("<img src=\"" + src + "\"", at);
    ASSERT_NE(at, std::string::npos) << sheet;
    const size_t end = sheet.find("</figure>", at);
    const std::string figure = sheet.substr(at, end - at);
    size_t from = 0;
    for (const std::string& line : m.reach) {
      const size_t item = figure.find(line + "</li>", from);
      EXPECT_NE(item, std::string::npos) << "missing or out of order: " << line << "\nin:\n" << figure;
      if (item != std::string::npos) from = item;
    }
    // A reached menu is not called unreachable, and the other way round.
    const bool reached = m.reach[0].find("not reachable") == std::string::npos;
    EXPECT_EQ(figure.find("not reachable") == std::string::npos, reached) << figure;
  }
  EXPECT_EQ(Slurp(fs::path(dir_.Path()) / "all/config.cfg"), config);
  // Nothing else was written there.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++files;
  EXPECT_EQ(files, 6u);
}

TEST_F(ScreenshotTest, AllMenusIntoAFolderThatCannotBeMadeEndsWithStatusOne) {
  WriteFile("blocked", "a file where the folder would go");
  const TRunResult r = Shoot({"--screenshot-all", "blocked/pictures", "set"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("menushell: Cannot write ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("blocked/pictures"), std::string::npos) << r.err;
}

// Menus named in any script keep their names in their pictures' file
// names; only what no file name holds is replaced, and the sheet's
// addresses find the files.
TEST_F(ScreenshotTest, PicturesOfMenusNamedInAnyScriptKeepTheirNames) {
  WriteFile("names/config.cfg", "[PARAMS]\r\nScreenWidth=40\r\nScreenHeight=30\r\n");
  WriteBmp24("names/a.bmp", 40, 30, 0x203040u);
  // UTF-8 with its byte-order mark: an Arabic name, a Japanese one, and one
  // with a blank, a '#' and a reserved character.
  const std::vector<std::string> names = {"\xD9\x82\xD8\xA7\xD8\xA6\xD9\x85\xD8\xA9",
                                          "\xE3\x83\xA1\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC",
                                          "Top #1: news"};
  std::vector<TMenuRecord> menus;
  for (const std::string& name : names) menus.push_back({name, "a.bmp", "", "", ""});
  WriteFile("names/menus.dat", "\xEF\xBB\xBF" + ScriptText(menus));
  const TRunResult r = Shoot({"--screenshot-all", "out", "names"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path out = fs::path(dir_.Path()) / "out";
  const char* const files[] = {"00-\xD9\x82\xD8\xA7\xD8\xA6\xD9\x85\xD8\xA9.png",
                               "01-\xE3\x83\xA1\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC.png",
                               "02-Top #1_ news.png"};
  const std::string sheet = Slurp(out / "index.html");
  for (const char* file : files) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(fs::is_regular_file(out / fs::path(std::u8string(reinterpret_cast<const char8_t*>(file)))));
  }
  EXPECT_NE(sheet.find("<img src=\"00-\xD9\x82\xD8\xA7\xD8\xA6\xD9\x85\xD8\xA9.png\""), std::string::npos);
  EXPECT_NE(sheet.find("<img src=\"02-Top%20%231_%20news.png\""), std::string::npos) << sheet;
}

// Each picture of the demo in the README is what the command beside it
// draws today, byte for byte: the main menu's Latin captions have not moved
// a pixel, and the Greek page looks as it was checked by eye.
TEST_F(ScreenshotTest, TheReadmePicturesAreWhatTheirCommandsDraw) {
  const fs::path source = MENUSHELL_SOURCE_DIR;
  std::ifstream readme(source / "README.md");
  const std::regex command("`menushell --screenshot (docs/[A-Za-z0-9_]+\\.png)( --menu [A-Za-z0-9]+)? build/demo`");
  int pictures = 0;
  for (std::string line; std::getline(readme, line);) {
    std::smatch found;
    if (!std::regex_search(line, found, command)) continue;
    SCOPED_TRACE(found[0].str());
    ++pictures;
    std::vector<std::string> args{"--screenshot", "shot.png"};
    if (found[2].matched) {
      args.push_back("--menu");
      args.push_back(found[2].str().substr(std::string(" --menu ").size()));
    }
    args.push_back(MENUSHELL_DEMO_DIR);
    const TRunResult r = Shoot(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Slurp(fs::path(dir_.Path()) / "shot.png") == Slurp(source / found[1].str()))
        << "draw it again with the command and look at it";
  }
  EXPECT_GE(pictures, 2) << "the README shows the main menu and the Greek page";
}

}  // namespace
