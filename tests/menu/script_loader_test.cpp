// The menu script: every test writes a small menus.dat and real bitmaps into
// a scratch folder that is the current directory, then runs LoadMenus.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <ostream>
#include <string>
#include <vector>

#include "engine/config.h"
#include "menu/diagnostics.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "base/errors.h"
#include "support/fixtures.h"
#include "support/load_guards.h"
#include "support/menu_records.h"
#include "support/shared_state.h"

// Records name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// The three colours differ, so a pixel read back with At tells which of the files written by
// WriteImages a bitmap came from, and a mixed-up normal and hover image shows at once.
constexpr uint32_t kBackground = MakePixel(200, 10, 10);
constexpr uint32_t kNormal = MakePixel(10, 200, 10);
constexpr uint32_t kHover = MakePixel(10, 10, 200);

// One widget entry, every line as written. The hotkey line is written when
// present, whatever the kind, so that tests can put stray lines in.
struct TScriptWidget {
  // The defaults make a widget that loads as it stands, using images that WriteImages has put in
  // the scratch folder. Numbers are kept as text so that a test can write forms such as "$10",
  // "12px" or "2147483648" and see how the loader reads them. Tests set fields with designated
  // initializers, which must follow the order of declaration here.
  std::string Kind = "picture";
  std::string X = "1", Y = "2", Width = "12", Height = "4";
  std::string Normal = "n.bmp", Hover = "h.bmp";
  std::string FrameDelay = "3";
  std::string Command;
  std::string Tag = "0";
  std::optional<std::string> HotKey;

  TWidgetRecord Record() const {
    // The values are matched by position, so their order has to stay that of the fields of
    // TWidgetRecord.
    return {Kind, X, Y, Width, Height, Normal, Hover, FrameDelay, Command, Tag, HotKey};
  }
  TLines Lines() const { return WidgetLines(Record()); }
};

struct TScriptMenu {
  std::string Name = "Menu";
  std::string Background = "bg.bmp";
  // Empty by default, which loads as a menu without check marks. An empty Background is different:
  // the loader tries to open it and fails.
  std::string CheckOn, CheckOff;
  std::string EnterCommand;
  std::optional<std::string> Count;  // by default the number of widgets
  std::vector<TScriptWidget> Widgets;

  TMenuRecord Record() const {
    // Matched by position as well. The widget list starts empty here and is filled below, because
    // each TScriptWidget first has to be turned into its record.
    TMenuRecord record{Name, Background, CheckOn, CheckOff, EnterCommand, {}, Count};
    for (const TScriptWidget& w : Widgets) record.Widgets.push_back(w.Record());
    return record;
  }
  TLines Lines() const { return MenuLines(Record()); }
};

// A given count is written in place of the true number of menus. That is how the failure cases
// promise two menus, two billion or minus one while supplying a single record.
TLines Script(const std::vector<TScriptMenu>& menus, std::optional<std::string> count = {}) {
  std::vector<TMenuRecord> records;
  for (const TScriptMenu& m : menus) records.push_back(m.Record());
  return ScriptLines(records, count);
}

// The sizes carry meaning for the checks: the background is 8 by 6, so swapped sides would show,
// and the marks are 3 and 5 pixels wide, so CheckOn and CheckOff can be told apart by Width alone.
// The last file has a bitmap's name but plain text inside, for the cases that expect an invalid
// image.
void WriteImages() {
  WriteBmp24("bg.bmp", 8, 6, kBackground);
  WriteBmp24("n.bmp", 24, 4, kNormal);
  WriteBmp24("h.bmp", 24, 4, kHover);
  WriteBmp24("on.bmp", 3, 3, MakePixel(255, 255, 255));
  WriteBmp24("off.bmp", 5, 3, MakePixel(0, 0, 0));
  WriteFile("bad.bmp", "this is not a bitmap");
}

// The message LoadMenus ends with, or nullopt when it succeeds.
std::optional<std::string> RunLoadMenus() {
  // Only EError is turned into a message. An exception of another type passes through and fails
  // the test that called this, instead of being taken for an ordinary load error.
  try {
    LoadMenus();
    return std::nullopt;
  } catch (const EError& e) {
    // The text is copied into a string because the exception object, and the buffer what() points
    // to, are gone once the handler is left.
    return std::string(e.what());
  }
}

class ScriptLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Menus, Config and the menu indexes are globals, so a test would otherwise start with
    // whatever the last one left. The reset is repeated in TearDown, which keeps changes such as a
    // new Config.MenuFileName from reaching tests outside this fixture.
    ResetSharedState();
    WriteImages();
  }
  void TearDown() override { ResetSharedState(); }

  // Writes over menus.dat and loads it, but does not reset the model. A test that loads several
  // scripts in a loop therefore calls ResetSharedState before each of them.
  std::optional<std::string> Load(const TLines& lines, const std::string& end = "\r\n") {
    WriteFile("menus.dat", JoinLines(lines, end));
    return RunLoadMenus();
  }

  // As a member it is built before SetUp runs and destroyed after TearDown, so WriteImages and the
  // loads both work inside the scratch folder.
  TTempDir dir_;
};

// ---------------------------------------------------------------------------
// A complete script, read with either line end.

class ScriptLineEndTest : public ScriptLoaderTest,
                          public ::testing::WithParamInterface<const char*> {};

// Runs once with CRLF and once with LF. The values are picked to expose mix-ups: the checkbox
// swaps the two default images, "$10" must come out as hexadecimal 16, the picture's command keeps
// its outer spaces, "BG.BMP" must find bg.bmp, and tag 128 would turn negative in a signed byte.
TEST_P(ScriptLineEndTest, ReadsEveryField) {
  const TLines script = Script({
      {.Name = "First",
       .CheckOn = "on.bmp",
       .CheckOff = "off.bmp",
       .EnterCommand = "PlayMusic:song.mp3",
       .Widgets =
           {
               {.Kind = "button", .X = "10", .Y = "20", .Width = "12", .Height = "4",
                .FrameDelay = "5", .Command = "Second", .Tag = "0", .HotKey = "49"},
               {.Kind = "checkbox", .X = "-3", .Y = "$10", .Width = "8", .Height = "4",
                .Normal = "h.bmp", .Hover = "n.bmp", .FrameDelay = "0",
                .Command = "ExecAndClose:a b.exe", .Tag = "7"},
               {.Kind = "picture", .Command = " padded ", .Tag = "1"},
           }},
      {.Name = "MainMenu",
       .Background = "BG.BMP",
       .Widgets = {{.Kind = "scrollbar", .Tag = "128"}}},
  });
  ASSERT_EQ(Load(script, GetParam()), std::nullopt);

  ASSERT_EQ(Menus.size(), 2u);
  const TMenus& first = Menus[0];
  EXPECT_EQ(first.Name, "First");
  ASSERT_TRUE(first.Background);
  EXPECT_EQ(first.Background->Width, 8);
  EXPECT_EQ(first.Background->Height, 6);
  // (7, 5) is the last column and row of the 8 by 6 image, so the whole area has to be there.
  EXPECT_EQ(first.Background->At(7, 5), kBackground);
  ASSERT_TRUE(first.CheckOn && first.CheckOff);
  EXPECT_EQ(first.CheckOn->Width, 3);
  EXPECT_EQ(first.CheckOff->Width, 5);
  EXPECT_EQ(first.CheckOnFile, "on.bmp");
  EXPECT_EQ(first.CheckOffFile, "off.bmp");
  EXPECT_EQ(first.EnterCommand, "PlayMusic:song.mp3");
  ASSERT_EQ(first.Widgets.size(), 3u);

  const TMenuWidget& button = first.Widgets[0];
  EXPECT_EQ(button.KindText, "button");
  EXPECT_EQ(button.Kind, TWidgetKind::Button);
  EXPECT_EQ(button.X, 10);
  EXPECT_EQ(button.Y, 20);
  EXPECT_EQ(button.Width, 12);
  EXPECT_EQ(button.Height, 4);
  ASSERT_TRUE(button.Normal && button.Hover);
  // This compares the pointers, not the pixels: two different files must give two separate
  // bitmaps. The reverse, one bitmap shared by several names, is checked in
  // OneImageUnderManyNamesIsDecodedOnce.
  EXPECT_NE(button.Normal, button.Hover);
  EXPECT_EQ(button.Normal->Width, 24);
  EXPECT_EQ(button.Normal->At(0, 0), kNormal);
  EXPECT_EQ(button.Hover->At(0, 0), kHover);
  EXPECT_EQ(button.FrameDelay, 5);
  EXPECT_EQ(button.Command, "Second");
  EXPECT_EQ(button.Tag, 0);
  EXPECT_EQ(button.HotKey, 49);

  const TMenuWidget& checkbox = first.Widgets[1];
  EXPECT_EQ(checkbox.KindText, "checkbox");
  EXPECT_EQ(checkbox.Kind, TWidgetKind::Checkbox);
  EXPECT_EQ(checkbox.X, -3);
  EXPECT_EQ(checkbox.Y, 16);
  EXPECT_EQ(checkbox.Width, 8);
  EXPECT_EQ(checkbox.Normal->At(0, 0), kHover);
  EXPECT_EQ(checkbox.Hover->At(0, 0), kNormal);
  EXPECT_EQ(checkbox.FrameDelay, 0);
  EXPECT_EQ(checkbox.Command, "ExecAndClose:a b.exe");
  EXPECT_EQ(checkbox.Tag, 7);
  EXPECT_EQ(checkbox.HotKey, 0);

  const TMenuWidget& picture = first.Widgets[2];
  EXPECT_EQ(picture.KindText, "picture");
  EXPECT_EQ(picture.Kind, TWidgetKind::Picture);
  EXPECT_EQ(picture.Command, " padded ");
  EXPECT_EQ(picture.Tag, 1);
  EXPECT_EQ(picture.HotKey, 0);

  for (const auto& w : first.Widgets) {
    EXPECT_FALSE(w.Checked);
    EXPECT_FALSE(w.Hovered);
    EXPECT_EQ(w.Frame, 0.0);
  }

  const TMenus& main = Menus[1];
  EXPECT_EQ(main.Name, "MainMenu");
  ASSERT_TRUE(main.Background);
  EXPECT_EQ(main.Background->Width, 8);
  EXPECT_FALSE(main.CheckOn);
  EXPECT_FALSE(main.CheckOff);
  EXPECT_EQ(main.CheckOnFile, "");
  EXPECT_EQ(main.CheckOffFile, "");
  EXPECT_EQ(main.EnterCommand, "");
  ASSERT_EQ(main.Widgets.size(), 1u);
  EXPECT_EQ(main.Widgets[0].KindText, "scrollbar");
  EXPECT_EQ(main.Widgets[0].Kind, TWidgetKind::Scrollbar);
  EXPECT_EQ(main.Widgets[0].Tag, 128);

  // MainMenu is the second menu, so both indexes must have moved from 0 to 1.
  EXPECT_EQ(MainMenuIndex, 1);
  EXPECT_EQ(CurrentMenu, 1);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ScriptLineEndTest, ::testing::Values("\r\n", "\n"),
                         [](const auto& p) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the line end itself cannot be used. Wrapping the parameter
                           // in std::string compares the text rather than two pointers.
                           return std::string(p.param) == "\n" ? "LF" : "CRLF";
                         });

// ---------------------------------------------------------------------------
// Number lines inside a script.

TEST_F(ScriptLoaderTest, NumberLinesSkipBlanksAndTrailingWords) {
  // Blank lines are skipped only where a number is expected; where text is expected, a blank line
  // is the value. After the delay "2" the first empty line is therefore the command, and the
  // second is skipped on the way to tag 3. The numbers also cover the hexadecimal forms 0x0A and
  // $b, giving 10 and 11, and words after a space or tab, as in "12 wide".
  const TLines script = {
      "", "  ", "1 menu follows",            // count
      "Only", "bg.bmp", "", "", "",          // name, background, marks, entry
      "", "\t1\tone widget",                 // widget count after an empty line
      "picture", "", "0x0A", "", "  $b", "", "12 wide", "4", "n.bmp", "h.bmp",
      "", "2", "", "", "3",                  // delay, command, tag
  };
  ASSERT_EQ(Load(script), std::nullopt);
  ASSERT_EQ(Menus.size(), 1u);
  ASSERT_EQ(Menus[0].Widgets.size(), 1u);
  const TMenuWidget& w = Menus[0].Widgets[0];
  EXPECT_EQ(w.X, 10);
  EXPECT_EQ(w.Y, 11);
  EXPECT_EQ(w.Width, 12);
  EXPECT_EQ(w.Height, 4);
  EXPECT_EQ(w.FrameDelay, 2);
  EXPECT_EQ(w.Command, "");
  EXPECT_EQ(w.Tag, 3);
}

TEST_F(ScriptLoaderTest, EightBitFieldsKeepTheLowBits) {
  struct TCase {
    const char* FrameDelay;
    const char* Tag;
    const char* HotKey;
    uint8_t ExpectDelay, ExpectTag, ExpectHotKey;
  };
  // Each value is reduced modulo 256 without an error: 300 - 256 = 44, 353 - 256 = 97, $1FF = 511
  // keeps 255, -1 becomes 255 and -159 + 256 = 97.
  const TCase cases[] = {
      {"256", "-1", "353", 0, 255, 97},
      {"300", "255", "$31", 44, 255, 49},
      {"$1FF", "256", "-159", 255, 0, 97},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.FrameDelay) + " " + c.Tag + " " + c.HotKey);
    ResetSharedState();
    const TLines script = Script({{.Widgets = {{.Kind = "button", .FrameDelay = c.FrameDelay,
                                                .Tag = c.Tag, .HotKey = c.HotKey}}}});
    ASSERT_EQ(Load(script), std::nullopt);
    const TMenuWidget& w = Menus.at(0).Widgets.at(0);
    EXPECT_EQ(w.FrameDelay, c.ExpectDelay);
    EXPECT_EQ(w.Tag, c.ExpectTag);
    EXPECT_EQ(w.HotKey, c.ExpectHotKey);
  }
}

// A script that starts with the UTF-8 mark is read as UTF-8; any other as
// Windows-1252, whatever its bytes. Texts come out as UTF-8 either way. A
// hotkey stays one Windows-1252 byte: in a UTF-8 script its number is a
// Unicode character, which the code page must have.
TEST_F(ScriptLoaderTest, EncodingFollowsTheMark) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string alpha = "\xCE\xB1";  // two bytes in UTF-8
  // 300 characters in 600 bytes, so a limit counted in bytes and one counted in characters cut it
  // at different places.
  std::string longGreek;
  for (int i = 0; i < 300; ++i) longGreek += alpha;
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string MenuName, Command;  // as UTF-8, when the load succeeds
    uint8_t HotKey = 0;
    std::string Error;  // else the message and its line
    int32_t Line = 0;
  };
  auto script = [](const std::string& name, const std::string& command, const std::string& hotKey) {
    return JoinLines(Script({{.Name = name,
                              .Widgets = {{.Kind = "button", .Command = command, .HotKey = hotKey}}}}));
  };
  const std::string greek = "\xCE\x9C\xCE\xB5\xCE\xBD\xCE\xBF\xCF\x8D";  // Menou
  // The same bytes give different text depending on the mark: C3 A9 is one é after it, but the two
  // characters Ã and © without it. Hotkeys differ too: after the mark, 8364 is the euro sign,
  // which is byte 0x80 in Windows-1252, while without it 353 just keeps its low byte, 97. The long
  // name is cut to 255 characters of two bytes each, hence the 510 bytes.
  const TCase cases[] = {
      {"UTF-8 with its mark", mark + script(greek, "Caf\xC3\xA9", "233"), greek, "Caf\xC3\xA9", 0xE9},
      {"a UTF-8 hotkey the code page has in its 0x80 row", mark + script("M", "", "8364"), "M", "", 0x80},
      {"no mark: Windows-1252", script("Caf\xE9", "\x80", "353"), "Caf\xC3\xA9", "\xE2\x82\xAC", 97},
      {"UTF-8 bytes without the mark are Windows-1252 text", script("Caf\xC3\xA9", "", "65"),
       "Caf\xC3\x83\xC2\xA9", "", 65},
      {"a mark that does not start the file is text", script(mark + "M", "", "65"),
       "\xC3\xAF\xC2\xBB\xC2\xBFM", "", 65},
      {"255 characters, not bytes, after the mark", mark + script(longGreek, "", "65"),
       longGreek.substr(0, 510), "", 65},
      {"invalid UTF-8 in a text line", mark + script("Caf\xE9", "", "65"), "", "", 0,
       "Invalid UTF-8 text", 2},
      {"a cut-off sequence in a widget's command", mark + script("M", "ab\xCE", "65"), "", "", 0,
       "Invalid UTF-8 text", 16},
      {"invalid UTF-8 in a number line", mark + JoinLines({"\xFF"}), "", "", 0,
       "Invalid numeric input '\xC3\xBF' for the menu count: a line seems to be missing above", 1},
      {"a UTF-8 hotkey the code page has not", mark + script("M", "", "945"), "", "", 0,
       "Hotkey 945 is no Windows-1252 character", 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetSharedState();
    WriteFile("menus.dat", c.Bytes);
    // An empty Error marks a case that must load. The others call LoadMenus directly instead of
    // RunLoadMenus, because the line number is held by the exception and would be lost in the
    // plain message.
    if (!c.Error.empty()) {
      try {
        LoadMenus();
        ADD_FAILURE() << "loaded";
      } catch (const ELocatedError& e) {
        EXPECT_EQ(std::string(e.what()), c.Error);
        EXPECT_EQ(e.Line, c.Line);
      }
      continue;
    }
    ASSERT_EQ(RunLoadMenus(), std::nullopt);
    const TMenus& menu = Menus.at(0);
    EXPECT_EQ(menu.Name, c.MenuName);
    ASSERT_EQ(menu.Widgets.size(), 1u);
    EXPECT_EQ(menu.Widgets[0].Command, c.Command);
    EXPECT_EQ(menu.Widgets[0].HotKey, c.HotKey);
  }
}

// Both indexes stay 0 although there is no menu 0, so after such a load CurrentMenu is not a valid
// index into Menus.
TEST_F(ScriptLoaderTest, ZeroMenusLoadsNothing) {
  ASSERT_EQ(Load({"0"}), std::nullopt);
  EXPECT_TRUE(Menus.empty());
  EXPECT_EQ(CurrentMenu, 0);
  EXPECT_EQ(MainMenuIndex, 0);
}

// ---------------------------------------------------------------------------
// Text lines inside a script.

TEST_F(ScriptLoaderTest, LongTextIsCutTo255AndTheRestOfItsLineSkipped) {
  const std::string name(255, 'N');
  const std::string enter(255, 'E');
  const std::string command(255, 'C');
  // The name and the command are 300 characters long and the entry command 259. If the part past
  // 255 were left in the input, it would be read as the next line: the 45 x's as the background
  // file, "tail" as the widget count, the y's as the tag. The checks on Background, Tag and HotKey
  // prove that reading went on at the right line.
  const TLines script = Script({{.Name = name + std::string(45, 'x'),
                                 .EnterCommand = enter + "tail",
                                 .Widgets = {{.Kind = "button",
                                              .Command = command + std::string(45, 'y'),
                                              .Tag = "9",
                                              .HotKey = "50"}}}});
  // Both line ends are tried because the skip over the surplus text has to find the end of the
  // line in either form.
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end == std::string("\n") ? "LF" : "CRLF");
    ResetSharedState();
    ASSERT_EQ(Load(script, end), std::nullopt);
    const TMenus& menu = Menus.at(0);
    EXPECT_EQ(menu.Name, name);
    ASSERT_TRUE(menu.Background);
    EXPECT_EQ(menu.EnterCommand, enter);
    const TMenuWidget& w = menu.Widgets.at(0);
    EXPECT_EQ(w.Command, command);
    EXPECT_EQ(w.Tag, 9);
    EXPECT_EQ(w.HotKey, 50);
  }
}

// Only the exact kind "button" has a hotkey line.
TEST_F(ScriptLoaderTest, OnlyExactButtonReadsAHotKey) {
  for (const char* kind : {"Button", "button ", "BUTTON", " button"}) {
    SCOPED_TRACE(std::string("'") + kind + "'");
    ResetSharedState();
    // The first widget has no hotkey line and a real button follows it. Had the loader looked for
    // a hotkey after "Button", it would have taken the next widget's kind line for it, so the
    // second widget arriving intact shows that no extra line was read.
    const TLines script = Script({{.Widgets = {{.Kind = kind, .Tag = "1"},
                                               {.Kind = "button", .Tag = "2", .HotKey = "65"}}}});
    ASSERT_EQ(Load(script), std::nullopt);
    const auto& widgets = Menus.at(0).Widgets;
    ASSERT_EQ(widgets.size(), 2u);
    EXPECT_EQ(widgets[0].KindText, kind);
    EXPECT_EQ(widgets[0].Kind, TWidgetKind::Unknown);
    EXPECT_EQ(widgets[0].HotKey, 0);
    EXPECT_EQ(widgets[0].Tag, 1);
    EXPECT_EQ(widgets[1].KindText, "button");
    EXPECT_EQ(widgets[1].HotKey, 65);
  }
}

TEST_F(ScriptLoaderTest, MainMenuIsTheLastMenuOfThatExactName) {
  struct TCase {
    std::vector<std::string> Names;
    int32_t Main;
  };
  // With no exact match the index falls back to 0, the first menu. Case and a trailing space both
  // count, so "mainmenu" and "MainMenu " do not match, and of two real matches the later one wins.
  const TCase cases[] = {
      {{"Intro", "Options"}, 0},
      {{"Intro", "MainMenu", "Options"}, 1},
      {{"MainMenu", "Intro", "MainMenu"}, 2},
      {{"Intro", "mainmenu", "MainMenu "}, 0},
  };
  for (const auto& c : cases) {
    std::vector<TScriptMenu> menus;
    std::string trace;
    for (const auto& name : c.Names) {
      menus.push_back({.Name = name});
      trace += "'" + name + "' ";
    }
    SCOPED_TRACE(trace);
    ResetSharedState();
    CurrentMenu = 5;  // the loader starts from menu 0 whatever was there
    ASSERT_EQ(Load(Script(menus)), std::nullopt);
    EXPECT_EQ(MainMenuIndex, c.Main);
    EXPECT_EQ(CurrentMenu, c.Main);
  }
}

// A Ctrl-Z ends the script; what follows it is never read.
TEST_F(ScriptLoaderTest, CtrlZEndsTheScript) {
  std::string bytes = JoinLines(Script({{.Name = "MainMenu"}}));
  bytes += '\x1A';
  bytes += "garbage that is no script\r\n";
  WriteFile("menus.dat", bytes);
  ASSERT_EQ(RunLoadMenus(), std::nullopt);
  EXPECT_EQ(Menus.size(), 1u);
}

// ---------------------------------------------------------------------------
// The text-widget file name.

TEST(TextWidgetFileNameTest, FollowsTheScriptsDirectoryPart) {
  struct TCase {
    const char* Script;
    const char* Menu;
    const char* Expected;
  };
  // The result is the script's directory part, then "\data\", the menu name and ".mn". The
  // directory loses its closing separator, except after a root or a doubled separator:
  // "menu\menus.dat" gives "menu", but "C:\menus.dat" gives "C:\" and so two backslashes in a row.
  // A bare file name leaves the directory empty, and the result then starts with a backslash.
  // Forward slashes also end the directory part, and those inside it are kept as written.
  const TCase cases[] = {
      {"menus.dat", "MainMenu", "\\data\\MainMenu.mn"},
      {"menu\\menus.dat", "MainMenu", "menu\\data\\MainMenu.mn"},
      {"C:\\Game\\menus.dat", "MainMenu", "C:\\Game\\data\\MainMenu.mn"},
      {"\\menus.dat", "MainMenu", "\\\\data\\MainMenu.mn"},
      {"C:menus.dat", "MainMenu", "C:\\data\\MainMenu.mn"},
      {"C:\\menus.dat", "Opt", "C:\\\\data\\Opt.mn"},
      {"a\\\\menus.dat", "Opt", "a\\\\\\data\\Opt.mn"},
      {"menus.dat", "", "\\data\\.mn"},
      {"menu/menus.dat", "MainMenu", "menu\\data\\MainMenu.mn"},
      {"sets/menu\\menus.dat", "Opt", "sets/menu\\data\\Opt.mn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Script) + " + " + c.Menu);
    EXPECT_EQ(TextWidgetFileName(c.Script, c.Menu), c.Expected);
  }
}

TEST(TextWidgetFileNameTest, IsCutTo255Characters) {
  const std::string folder(200, 'f');
  const std::string menu(100, 'm');
  // 200 + 6 + 100 + 3 = 309 characters. The cut to 255 leaves 49 letters of the menu name and
  // drops the extension.
  const std::string full = folder + "\\data\\" + menu + ".mn";
  const std::string name = TextWidgetFileName(folder + "\\menus.dat", menu);
  EXPECT_EQ(name, full.substr(0, 255));
}

// ---------------------------------------------------------------------------
// Failures: the message, and what the model holds when the load ends.

struct TFailureCase {
  // Also used as the name of the generated test, so it has to be unique and made of letters,
  // digits or underscores.
  const char* Name;
  std::function<void()> Setup;  // writes the files; Config.MenuFileName may change
  // Compared only with the start of the real message, so a case may leave out the details that
  // follow.
  std::string Message;
  std::function<void()> Check;  // inspects the model after the failure
};

void WriteScript(const TLines& lines) { WriteFile("menus.dat", JoinLines(lines)); }

// Menus from index `from` on were never reached: nothing read into them.
void ExpectUntouchedFrom(size_t from) {
  for (size_t i = from; i < Menus.size(); ++i) {
    SCOPED_TRACE("menu " + std::to_string(i));
    EXPECT_EQ(Menus[i].Name, "");
    EXPECT_FALSE(Menus[i].Background);
    EXPECT_TRUE(Menus[i].Widgets.empty());
  }
}

// A failed ASSERT leaves only this helper, not the check that called it. A caller that goes on to
// index Menus has to test the size itself.
void ExpectCompleteFirstMenu() {
  ASSERT_GE(Menus.size(), 1u);
  EXPECT_EQ(Menus[0].Name, "First");
  EXPECT_TRUE(Menus[0].Background);
  ASSERT_EQ(Menus[0].Widgets.size(), 1u);
  EXPECT_TRUE(Menus[0].Widgets[0].Hover);
}

// A menu that loads without error, placed ahead of the faulty part to show that a failed load
// keeps what was read before it.
const TScriptMenu kFirst{.Name = "First", .Widgets = {{.Kind = "button", .HotKey = "49"}}};

// The lambdas capture nothing: Setup acts through files and Config, and Check reads the global
// Menus. The checks pin the order in which a record is filled, since fields read before the
// failure hold their values and later ones still have their defaults.
std::vector<TFailureCase> FailureCases() {
  return {
      {"MissingScript", [] {}, "File not found", [] { EXPECT_TRUE(Menus.empty()); }},
      {"MissingFolder", [] { Config.MenuFileName = "nowhere\\menus.dat"; }, "Invalid filename",
       [] { EXPECT_TRUE(Menus.empty()); }},
      {"ScriptIsAFolder",
       [] {
         WriteFile("folder/inside.txt", "");
         Config.MenuFileName = "folder";
       },
       "File access denied", [] { EXPECT_TRUE(Menus.empty()); }},
      {"NegativeMenuCount", [] { WriteScript(Script({kFirst}, "-1")); }, "Range check error",
       [] { EXPECT_TRUE(Menus.empty()); }},
      {"NegativeWidgetCount",
       [] { WriteScript(Script({{.Name = "First", .EnterCommand = "Go", .Count = "-3"}})); },
       "Range check error",
       [] {
         ASSERT_EQ(Menus.size(), 1u);
         EXPECT_EQ(Menus[0].Name, "First");
         EXPECT_TRUE(Menus[0].Background);
         // The entry command stands before the widget count in the script, so it is already stored
         // when the count is refused.
         EXPECT_EQ(Menus[0].EnterCommand, "Go");
         EXPECT_TRUE(Menus[0].Widgets.empty());
       }},
      {"CountGluedToAWord", [] { WriteScript({"2menus"}); }, "Invalid numeric input",
       [] { EXPECT_TRUE(Menus.empty()); }},
      {"WidgetNumberGluedToAWord",
       [] { WriteScript(Script({{.Widgets = {{.Kind = "button", .X = "12px"}}}})); },
       "Invalid numeric input",
       [] {
         const TMenuWidget& w = Menus.at(0).Widgets.at(0);
         EXPECT_EQ(w.KindText, "button");
         // "12px" is refused as a whole; the 12 in front is not kept.
         EXPECT_EQ(w.X, 0);
         EXPECT_FALSE(w.Normal);
       }},
      {"WidgetNumberOutOfRange",
       [] { WriteScript(Script({{.Widgets = {{.Height = "2147483648"}}}})); },
       "Invalid numeric input",
       [] {
         const TMenuWidget& w = Menus.at(0).Widgets.at(0);
         EXPECT_EQ(w.X, 1);
         EXPECT_EQ(w.Y, 2);
         EXPECT_EQ(w.Width, 12);
         // 2147483648 is one more than a signed 32-bit number can hold. The value is refused, not
         // wrapped, and the field keeps its 0.
         EXPECT_EQ(w.Height, 0);
       }},
      {"MissingBackground",
       [] { WriteScript(Script({kFirst, {.Name = "Second", .Background = "nothere.bmp"}})); },
       "Cannot open file nothere.bmp",
       [] {
         ExpectCompleteFirstMenu();
         ASSERT_GE(Menus.size(), 2u);
         EXPECT_EQ(Menus[1].Name, "Second");
         EXPECT_FALSE(Menus[1].Background);
         ExpectUntouchedFrom(2);
       }},
      {"MissingImageNamedAsWritten",
       [] { WriteScript(Script({{.Background = "C:\\Art\\NotHere.BMP"}})); },
       "Cannot open file C:\\Art\\NotHere.BMP", [] {}},
      {"EmptyBackgroundLine", [] { WriteScript(Script({{.Name = "First", .Background = ""}})); },
       "Cannot open file ",
       [] {
         EXPECT_EQ(Menus.at(0).Name, "First");
         EXPECT_FALSE(Menus[0].Background);
       }},
      {"MissingCheckOn",
       [] { WriteScript(Script({{.CheckOn = "gone_on.bmp", .CheckOff = "off.bmp"}})); },
       "Cannot open file gone_on.bmp",
       [] {
         EXPECT_TRUE(Menus.at(0).Background);
         EXPECT_FALSE(Menus[0].CheckOn);
         EXPECT_FALSE(Menus[0].CheckOff);
         // The file name is stored before the image is opened, so it is there although CheckOn is
         // null. The load stops at that point, and the CheckOff name is never read.
         EXPECT_EQ(Menus[0].CheckOnFile, "gone_on.bmp");
         EXPECT_EQ(Menus[0].CheckOffFile, "");
       }},
      {"MissingCheckOff",
       [] { WriteScript(Script({{.CheckOn = "on.bmp", .CheckOff = "gone_off.bmp"}})); },
       "Cannot open file gone_off.bmp",
       [] {
         EXPECT_TRUE(Menus.at(0).CheckOn);
         EXPECT_FALSE(Menus[0].CheckOff);
         EXPECT_EQ(Menus[0].EnterCommand, "");
       }},
      {"MissingNormal",
       [] {
         WriteScript(Script({{.Widgets = {{.X = "5", .Height = "9", .Normal = "gone.bmp"}}}}));
       },
       "Cannot open file gone.bmp",
       [] {
         const TMenuWidget& w = Menus.at(0).Widgets.at(0);
         EXPECT_EQ(w.KindText, "picture");
         EXPECT_EQ(w.X, 5);
         EXPECT_EQ(w.Height, 9);
         EXPECT_FALSE(w.Normal);
         EXPECT_FALSE(w.Hover);
       }},
      {"MissingHover",
       [] { WriteScript(Script({{.Widgets = {{.Hover = "gone.bmp", .FrameDelay = "7"}}}})); },
       "Cannot open file gone.bmp",
       [] {
         const TMenuWidget& w = Menus.at(0).Widgets.at(0);
         EXPECT_TRUE(w.Normal);
         EXPECT_FALSE(w.Hover);
         // The delay line comes after the hover image, so the 7 in the script is not reached.
         EXPECT_EQ(w.FrameDelay, 0);
       }},
      {"BackgroundIsNoBitmap", [] { WriteScript(Script({{.Background = "bad.bmp"}})); },
       "Bitmap image is not valid", [] { EXPECT_FALSE(Menus.at(0).Background); }},
      {"HoverIsNoBitmap", [] { WriteScript(Script({{.Widgets = {{.Hover = "bad.bmp"}}}})); },
       "Bitmap image is not valid",
       [] { EXPECT_FALSE(Menus.at(0).Widgets.at(0).Hover); }},
      {"ScriptEndsAfterAName", [] { WriteScript({"1", "Only"}); }, "Cannot open file ",
       [] { EXPECT_EQ(Menus.at(0).Name, "Only"); }},
      {"ScriptEndsInsideAWidget",
       [] {
         // The count promises a widget but none is written; the two lines added below are its
         // beginning. Past the end of the script numbers read as 0 and texts as empty, so the
         // failure comes only when the normal image with its empty name is opened. The message
         // therefore ends right after "file ".
         TLines lines = Script({{.Name = "First", .Count = "1"}});
         lines.push_back("button");
         lines.push_back("30");
         WriteScript(lines);
       },
       "Cannot open file ",
       [] {
         const TMenuWidget& w = Menus.at(0).Widgets.at(0);
         EXPECT_EQ(w.KindText, "button");
         EXPECT_EQ(w.X, 30);
         EXPECT_EQ(w.Y, 0);
       }},
      {"ScriptEndsBeforeTheSecondMenu", [] { WriteScript(Script({kFirst}, "2")); },
       "Cannot open file ",
       [] {
         ExpectCompleteFirstMenu();
         ExpectUntouchedFrom(1);
       }},
      {"CtrlZBeforeTheSecondMenu",
       [] {
         const TLines second = TScriptMenu{.Name = "Second"}.Lines();
         // The second menu is in the file, but behind the Ctrl-Z, so the load must fail exactly as
         // it does when the script stops after the first menu.
         WriteFile("menus.dat", JoinLines(Script({kFirst}, "2")) + "\x1A" + JoinLines(second));
       },
       "Cannot open file ",
       [] {
         ExpectCompleteFirstMenu();
         ExpectUntouchedFrom(1);
       }},
      // A count is not trusted with memory: the model grows as records come.
      {"HugeMenuCount", [] { WriteScript(Script({kFirst}, "2000000000")); },
       "Cannot open file ", [] { ExpectCompleteFirstMenu(); }},
      {"HugeWidgetCount",
       [] {
         // 2147483647 is the largest signed 32-bit number and passes the range check. The load
         // goes wrong only at the second widget, which reads as empty past the end of the script.
         WriteScript(Script({{.Name = "First", .Count = "2147483647",
                              .Widgets = {{.Kind = "button", .HotKey = "49"}}}}));
       },
       "Cannot open file ",
       [] {
         ASSERT_GE(Menus.at(0).Widgets.size(), 2u);
         EXPECT_TRUE(Menus[0].Widgets[0].Hover);
         EXPECT_FALSE(Menus[0].Widgets[1].Normal);
       }},
      // An empty line in front of a kind is the kind; every line shifts.
      {"EmptyLineBeforeAKind",
       [] {
         // The count says 2 while the builder writes one widget, because the second has to be
         // added by hand with a blank line before it. That blank becomes the kind, and the real
         // kind "picture" lands on the X line, where it is no number.
         TLines lines = Script({{.Count = "2", .Widgets = {{.Kind = "picture", .Tag = "4"}}}});
         lines.push_back("");
         const TLines next = TScriptWidget{.Kind = "picture"}.Lines();
         lines.insert(lines.end(), next.begin(), next.end());
         WriteScript(lines);
       },
       "Invalid numeric input",
       [] {
         const auto& widgets = Menus.at(0).Widgets;
         ASSERT_GE(widgets.size(), 2u);
         EXPECT_EQ(widgets[0].Tag, 4);
         EXPECT_EQ(widgets[1].KindText, "");
       }},
      // "Button" has no hotkey line, so a hotkey written anyway is the next kind.
      {"StrayHotKeyAfterCapitalButton",
       [] {
         WriteScript(Script({{.Widgets = {{.Kind = "Button", .HotKey = "49"},
                                          {.Kind = "picture"}}}}));
       },
       "Invalid numeric input",
       [] {
         const auto& widgets = Menus.at(0).Widgets;
         ASSERT_GE(widgets.size(), 2u);
         EXPECT_EQ(widgets[0].KindText, "Button");
         EXPECT_EQ(widgets[0].HotKey, 0);
         // The stray "49" is taken as the second widget's kind, which pushes "picture" onto its X
         // line and causes the numeric error.
         EXPECT_EQ(widgets[1].KindText, "49");
       }},
      {"HotKeyGluedToAWord",
       [] { WriteScript(Script({{.Widgets = {{.Kind = "button", .HotKey = "49a"}}}})); },
       "Invalid numeric input",
       [] {
         const TMenuWidget& w = Menus.at(0).Widgets.at(0);
         // The hotkey is the last line of a button, so both images are already loaded when it
         // fails.
         EXPECT_TRUE(w.Hover);
         EXPECT_EQ(w.HotKey, 0);
       }},
      // A failing text-widget file ends the whole load after its own menu.
      {"TextWidgetFileFails",
       [] {
         WriteScript(Script({{.Name = "MainMenu", .Widgets = {{.Kind = "picture"}}},
                             {.Name = "Second"}}));
         // For menus.dat and MainMenu, TextWidgetFileName gives "\data\MainMenu.mn", which the
         // loader finds as this file in the scratch folder. "abc" stands where the widget's first
         // number belongs.
         WriteFile("data/MainMenu.mn", "picture\r\nabc\r\n");
       },
       "'abc' is not a valid integer value",
       [] {
         const auto& widgets = Menus.at(0).Widgets;
         // One widget comes from the script, and the other is the unfinished one from the
         // text-widget file, added behind it.
         ASSERT_EQ(widgets.size(), 2u);
         EXPECT_TRUE(widgets[0].Normal);
         EXPECT_EQ(widgets[1].KindText, "picture");
         EXPECT_EQ(MainMenuIndex, 0);
         ExpectUntouchedFrom(1);
       }},
  };
}

// GoogleTest finds this function through the argument's type and prints the case name; without it,
// a failure would show the struct as raw bytes.
void PrintTo(const TFailureCase& c, std::ostream* os) { *os << c.Name; }

class ScriptFailureTest : public ScriptLoaderTest,
                          public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(ScriptFailureTest, EndsTheLoadWithItsMessage) {
  GetParam().Setup();
  // The message begins with the loader's own text; what follows says where
  // and what (the field, the text read).
  const std::string message = RunLoadMenus().value_or("<none>");
  EXPECT_EQ(message.substr(0, std::string(GetParam().Message).size()), GetParam().Message) << message;
  GetParam().Check();
}

INSTANTIATE_TEST_SUITE_P(Failures, ScriptFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& p) { return std::string(p.param.Name); });

// ---------------------------------------------------------------------------
// Hostile files: what is not a regular file, images that would take the
// machine's memory, and one image under many names.

TEST_F(ScriptLoaderTest, FilesThatAreNotRegularFilesCannotBeOpened) {
  struct TCase {
    const char* Name;
    std::function<void()> Setup;
    std::string Message;
  };
  const TCase cases[] = {
      {"script is a FIFO",
       [] {
         // The pipe is made in lower case and named in capitals, so the loader has to find it
         // despite the case before it can refuse it. Opening a FIFO for reading normally blocks
         // until someone writes to it, so the file type must be checked first.
         ASSERT_EQ(mkfifo("pipe.dat", 0644), 0);
         Config.MenuFileName = "PIPE.DAT";
       },
       "File access denied"},
      {"script is a device", [] { Config.MenuFileName = "/dev/zero"; }, "File access denied"},
      {"background is a FIFO",
       [] {
         ASSERT_EQ(mkfifo("pipe.bmp", 0644), 0);
         WriteScript(Script({{.Background = "Pipe.bmp"}}));
       },
       "Cannot open file Pipe.bmp"},
      {"image is an endless device",
       [] { WriteScript(Script({{.Widgets = {{.Hover = "/dev/zero"}}}})); },
       "Cannot open file /dev/zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a fresh folder of its own, so a pipe from one cannot be met by the next. It
    // has to exist before WriteImages, which writes into the current directory; the reset also
    // puts Config.MenuFileName back.
    TTempDir dir;
    ResetSharedState();
    WriteImages();
    c.Setup();
    // In a child with a deadline: the fault was a start-up that never ended.
    EXPECT_EQ(RunInChild([] { return RunLoadMenus().value_or("loaded"); }), c.Message);
  }
}

TEST_F(ScriptLoaderTest, ImageBeyondTheMemoryBudgetIsNamedAsWritten) {
  // 65535 x 4096 pixels from a 60-byte RLE8 file: 1 GiB decoded.
  std::string rle = "BM";
  const auto put = [&rle](uint32_t value, int bytes) {
    // Writes the low byte first, as the bitmap format requires. The shift binds tighter than the
    // &, so each step takes a single byte.
    for (int i = 0; i < bytes; ++i) rle += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  // The file header takes 14 bytes with "BM", the info header 40 and the one colour 4, which puts
  // the pixel data at offset 58. The two bytes of the end-of-bitmap code bring the file to 60.
  put(60, 4), put(0, 4), put(58, 4);                     // size, reserved, pixel offset
  put(40, 4), put(65535, 4), put(4096, 4), put(1, 2), put(8, 2);  // header, sides, planes, depth
  put(1, 4), put(0, 4), put(0, 4), put(0, 4), put(1, 4), put(0, 4);  // RLE8, ..., one colour
  put(0xFFFFFF, 4), put(0x0100, 2);                      // the colour, then end of bitmap
  ASSERT_EQ(rle.size(), 60u);
  // The script below spells the name with a drive letter, backslashes and other capitals. The
  // loader must still find this file, while its message repeats the script's spelling.
  WriteFile("Art/Huge.bmp", rle);
  const TMemoryBudgetScope budget(uint64_t{32} << 20);
  EXPECT_EQ(Load(Script({{.Background = "C:\\ART\\huge.bmp"}})),
            "Not enough memory to load C:\\ART\\huge.bmp: the menu set needs more than 32 MiB");
}

// A few lines naming one big picture in many ways once made gigabytes.
TEST_F(ScriptLoaderTest, OneImageUnderManyNamesIsDecodedOnce) {
  WriteBmp24("back.bmp", 256, 256, kBackground);
  // A hard link gives the same file a second, unrelated name, so comparing tidied-up paths would
  // not show that the two are one.
  ASSERT_EQ(link("back.bmp", "copy.bmp"), 0);
  const TLines script = Script({
      {.Background = "back.bmp",
       .Widgets = {{.Normal = "./back.bmp", .Hover = "BACK.BMP"},
                   {.Normal = "C:\\Back.bmp", .Hover = "copy.bmp"}}},
      {.Background = ".\\.\\back.bmp"},
  });
  // Room for the script, the file read once per spelling and one decoded
  // picture, but not for a second one.
  const TMemoryBudgetScope budget(JoinLines(script).size() + 6 * 256 * 256 * 3 + 256 * 256 * 4 + 4096);
  ASSERT_EQ(Load(script), std::nullopt);
  const TBitmapPtr back = Menus.at(0).Background;
  ASSERT_TRUE(back);
  EXPECT_EQ(back->At(255, 255), kBackground);
  for (const auto& w : Menus[0].Widgets) {
    // Equal pointers mean that the widgets share the background's bitmap object, not copies with
    // the same pixels.
    EXPECT_EQ(w.Normal, back);
    EXPECT_EQ(w.Hover, back);
  }
  EXPECT_EQ(Menus.at(1).Background, back);
}

// The script and its images are charged; its widget records are not, so a
// script of a hundred thousand widgets loads in little more than its size.
TEST_F(ScriptLoaderTest, LargeScriptLoadsWithinABudgetOfItsOwnSize) {
  TScriptMenu menu{.Name = "MainMenu"};
  menu.Widgets.assign(100000, TScriptWidget{.Kind = "button", .HotKey = "49"});
  const TLines script = Script({menu});
  // The extra 1 MiB comes to about 10 bytes for each of the 100000 widgets, too little to hold
  // their records if those were charged too.
  const TMemoryBudgetScope budget(JoinLines(script).size() + (uint64_t{1} << 20));
  ASSERT_EQ(Load(script), std::nullopt);
  ASSERT_EQ(Menus.size(), 1u);
  ASSERT_EQ(Menus[0].Widgets.size(), 100000u);
  EXPECT_EQ(Menus[0].Widgets.back().Normal, Menus[0].Widgets.front().Normal);
}

// Names in the script are Windows-1252; the files on disk have UTF-8 names.
TEST_F(ScriptLoaderTest, AccentedImageNamesFindTheirUtf8Files) {
  // The literal is split because a hexadecimal escape takes in as many hex digits as follow it,
  // and the c of "cran" would become part of \xA9.
  WriteBmp24("\xC3\xA9" "cran.bmp", 8, 6, kBackground);   // écran.bmp
  WriteBmp24("Th\xC3\xA8me/bouton.bmp", 24, 4, kNormal);  // Thème/bouton.bmp
  // The byte C9 is a capital É in Windows-1252 while the file has a small é, so the search must
  // ignore case for accented letters too, after converting the name to UTF-8.
  ASSERT_EQ(Load(Script({{.Background = "\xC9" "CRAN.BMP",
                          .Widgets = {{.Normal = "th\xE8me\\bouton.bmp"}}}})),
            std::nullopt);
  ASSERT_TRUE(Menus.at(0).Background);
  EXPECT_EQ(Menus[0].Background->At(0, 0), kBackground);
  EXPECT_EQ(Menus[0].Widgets.at(0).Normal->At(0, 0), kNormal);
}

}  // namespace
