// The menu set check: each case writes a small menu set into a scratch
// folder and lists, file by file and line by line, every diagnostic the
// check must give for it and nothing else. Music and fonts come from a fake
// probe; the real one has tests of its own.
#include "menu/check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/config.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "os/paths.h"
#include "support/fixtures.h"
#include "support/recorders.h"
#include "support/shared_state.h"

// Records name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

void PrintTo(const TDiagnostic& d, std::ostream* out) { *out << FormatDiagnostic(d); }

namespace {

using TLines = std::vector<std::string>;

std::string Join(const TLines& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

// A widget of the script: 10 lines (kind, X, Y, Width, Height, Normal,
// Hover, FrameDelay, Command, Tag), and a hotkey line for a button.
struct W {
  std::string Kind = "picture";
  std::string X = "0", Y = "0", Width = "12", Height = "4";
  std::string Normal = "n.bmp", Hover = "n.bmp";
  std::string Command;
  std::string HotKey = "0";

  TLines Lines() const {
    TLines lines{Kind, X, Y, Width, Height, Normal, Hover, "1", Command, "0"};
    if (Kind == "button") lines.push_back(HotKey);
    return lines;
  }
};

// A menu entry: 6 lines (name, background, marks, entry command, count).
struct M {
  std::string Name = "MainMenu";
  std::string Background = "bg.bmp";
  std::string On, Off, Enter;
  std::vector<W> Widgets;
};

std::string Script(const std::vector<M>& menus) {
  TLines lines{std::to_string(menus.size())};
  for (const M& m : menus) {
    lines.insert(lines.end(), {m.Name, m.Background, m.On, m.Off, m.Enter,
                               std::to_string(m.Widgets.size())});
    for (const W& w : m.Widgets) {
      const TLines more = w.Lines();
      lines.insert(lines.end(), more.begin(), more.end());
    }
  }
  return Join(lines);
}

// A text widget: kind, X, Y, Width, Height, background, face (line 7),
// size (8), colour, caption, command (11), a button's hotkey (12), and the
// closing line.
struct T {
  std::string Kind = "picture";
  std::string X = "0", Y = "0";
  std::string Face = "Arial", Size = "8";
  std::string Command;
  std::string HotKey = "0";

  TLines Lines() const {
    TLines lines{Kind, X, Y, "20", "10", "clNavy", Face, Size, "clWhite", "x", Command};
    if (Kind == "button") lines.push_back(HotKey);
    lines.push_back("");
    return lines;
  }
};

std::string Texts(const std::vector<T>& records) {
  std::string out;
  for (const T& t : records) out += Join(t.Lines());
  return out;
}

constexpr TSeverity E = TSeverity::Error;
constexpr TSeverity Wn = TSeverity::Warning;
constexpr TSeverity N = TSeverity::Note;

struct TCheckCase {
  const char* Name;
  std::map<std::string, std::string> Files;  // menus.dat, data/*.mn, config.cfg, anything else
  std::vector<TDiagnostic> Expected;
  std::function<void()> Setup;
};

const std::string kStop = " cannot be read past this point";

std::vector<TCheckCase> Cases() {
  return {
      {"a clean set gives nothing", {{"menus.dat", Script({{}})}}, {}},

      // --- errors -----------------------------------------------------------
      {"images that fail are reported and reading goes on",
       {{"menus.dat", Script({{.Background = "gone.bmp",
                               .Widgets = {{.Normal = "bad.bmp"},
                                           {.Hover = "C:\\Art\\Gone.BMP"}}}})}},
       {{"menus.dat", 3, E, "Cannot open file gone.bmp"},
        {"menus.dat", 13, E, "Bitmap image is not valid"},
        {"menus.dat", 24, E, "Cannot open file C:\\Art\\Gone.BMP"}}},
      // What the rest of the main menu's file holds is not known: it may lead
      // to Lost.
      {"a record that fails stops its file, and the other files are read",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .Command = "Second"}}},
                              {.Name = "Second"},
                              {.Name = "Lost"}})},
        {"data/MainMenu.mn", Texts({{.Size = "12pt"}, {.X = "9999"}})},
        {"data/Second.mn", Texts({{.X = "700"}})}},
       {{"data/MainMenu.mn", 8, E, "'12pt' is not a valid integer value"},
        {"data/MainMenu.mn", 8, N, "data/MainMenu.mn" + kStop},
        {"data/Second.mn", 2, Wn,
         "the widget's rectangle (700, 0, 20 x 10) lies wholly outside the 640 x 480 back buffer"}}},
      {"a menu nobody reaches stays unreached, whatever its own file holds",
       {{"menus.dat", Script({{}, {.Name = "Lost"}})}, {"data/Lost.mn", Texts({{.Size = "big"}})}},
       {{"menus.dat", 8, Wn, "menu 'Lost' cannot be reached: no command or chain leads to it"},
        {"data/Lost.mn", 8, E, "'big' is not a valid integer value"},
        {"data/Lost.mn", 8, N, "data/Lost.mn" + kStop}}},
      {"a number that is no number",
       {{"menus.dat", Join({"1", "MainMenu", "bg.bmp", "", "", "", "1", "picture", "12px"})}},
       {{"menus.dat", 9, E, "Invalid numeric input"}, {"menus.dat", 9, N, "menus.dat" + kStop}}},
      {"a negative widget count",
       {{"menus.dat", Join({"1", "MainMenu", "bg.bmp", "", "", "", "-3"})}},
       {{"menus.dat", 7, E, "Range check error"}, {"menus.dat", 7, N, "menus.dat" + kStop}}},
      {"a menu count that promises more than the file holds",
       {{"menus.dat", "2\r\n" + Script({{}}).substr(3)}},
       {{"menus.dat", 1, E, "the file ends after 1 of the 2 menus counted here"}}},
      {"a widget cut short by the end of the file",
       {{"menus.dat", Join({"1", "MainMenu", "bg.bmp", "", "", "", "1", "picture", "0", "0"})}},
       {{"menus.dat", 8, E, "this widget is cut short by the end of the file"}}},
      {"an empty line after the last text widget starts one that is cut short",
       {{"menus.dat", Script({{}})}, {"data/MainMenu.mn", Texts({{}}) + "\r\n"}},
       {{"data/MainMenu.mn", 13, E, "this text widget is cut short by the end of the file"}}},
      {"a script that counts no menu",
       {{"menus.dat", "0\r\n"}},
       {{"menus.dat", 1, E, "The menu script menus.dat holds no menu"}}},
      {"no script", {}, {{"menus.dat", 0, E, "File not found"}}},
      {"a configuration a start refuses leaves out what needs the screen",
       {{"config.cfg", "[PARAMS]\r\nScreenWidth=0\r\nBackgroundColor=clPink\r\n"},
        {"menus.dat", Script({{.Widgets = {{.X = "9999"}}}})}},
       {{"config.cfg", 0, E, "'clPink' is not a valid integer value"},
        {"config.cfg", 0, E, "Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384"}}},

      {"a config.cfg that cannot be read",
       {{"menus.dat", Script({{}})}},
       {{"config.cfg", 0, E,
         "cannot be read (not a regular file): a start uses the defaults and ends with status 1"}},
       [] { std::filesystem::create_directory("config.cfg"); }},

      // --- warnings ---------------------------------------------------------
      {"navigation to a menu that does not exist",
       {{"menus.dat",
         Script({{.On = "on.bmp",
                  .Off = "off.bmp",
                  .Widgets = {{.Kind = "button", .Command = "Optoins"},
                              {.Kind = "button", .Command = "GoToIfAllTags=0:Nowhere"},
                              {.Kind = "button", .Command = "Exit "},
                              {.Kind = "button", .Command = "Second"},
                              {.Kind = "checkbox"},
                              {.Kind = "picture", .Command = "Nowhere"}}},
                 {.Name = "Second"}})}},
       {{"menus.dat", 16, Wn, "no menu is named 'Optoins'"},
        {"menus.dat", 27, Wn, "no menu is named 'Nowhere'"},
        {"menus.dat", 38, Wn, "no menu is named 'Exit '"}}},
      {"menus no command or chain reaches",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .Command = "Second"}}},
                              {.Name = "Second", .Enter = "WaitAndGoToNext:10"},
                              {.Name = "Third"},
                              {.Name = "Lost", .Widgets = {{.Kind = "button", .Command = "Also lost"}}},
                              {.Name = "Also lost"}})}},
       {{"menus.dat", 31, Wn, "menu 'Lost' cannot be reached: no command or chain leads to it"},
        {"menus.dat", 48, Wn, "menu 'Also lost' cannot be reached: no command or chain leads to it"}}},
      {"widgets partly or wholly outside the back buffer",
       {{"menus.dat", Script({{.Widgets = {{.X = "630"},
                                           {.X = "-1"},
                                           {.X = "640"},
                                           {.Y = "480"},
                                           {.X = "628", .Y = "476"},
                                           {.X = "9999", .Width = "0"}}}})}},
       {{"menus.dat", 9, Wn,
         "the widget's rectangle (630, 0, 12 x 4) lies partly outside the 640 x 480 back buffer"},
        {"menus.dat", 19, Wn,
         "the widget's rectangle (-1, 0, 12 x 4) lies partly outside the 640 x 480 back buffer"},
        {"menus.dat", 29, Wn,
         "the widget's rectangle (640, 0, 12 x 4) lies wholly outside the 640 x 480 back buffer"},
        {"menus.dat", 39, Wn,
         "the widget's rectangle (0, 480, 12 x 4) lies wholly outside the 640 x 480 back buffer"}}},
      {"strips that do not divide into frames and a narrow scrollbar sheet",
       {{"menus.dat",
         Script({{.Widgets = {{.Normal = "odd.bmp"},
                              {.Kind = "button", .Hover = "odd.bmp"},
                              {.Kind = "scrollbar", .Width = "100", .Normal = "narrow.bmp",
                               .Hover = "bar.bmp"}}}})}},
       {{"menus.dat", 13, Wn, "the Normal strip is 25 pixels wide, not a multiple of the widget's Width 12"},
        {"menus.dat", 24, Wn, "the Hover strip is 25 pixels wide, not a multiple of the widget's Width 12"},
        {"menus.dat", 34, Wn,
         "the Normal sheet of this scrollbar is 40 pixels wide; caps, thumb and a track tile need at "
         "least 41"}}},
      {"checkboxes in a menu without both marks",
       {{"menus.dat", Script({{.On = "on.bmp", .Widgets = {{.Kind = "checkbox"}, {.Kind = "checkbox"}}}})}},
       {{"menus.dat", 8, Wn,
         "checkbox in a menu without a CheckOff image: no mark is drawn beside it while it is "
         "unchecked"}}},
      {"two widgets with one hotkey, in the script and in a text-widget file",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .HotKey = "49"},
                                           {.Kind = "button", .HotKey = "50"},
                                           {.Kind = "button", .HotKey = "49"}}}})},
        {"data/MainMenu.mn", Texts({{.Kind = "button", .HotKey = "50"}})}},
       {{"menus.dat", 40, Wn, "hotkey 49 ('1') is also that of widget 0, at menus.dat:18: only that one fires"},
        {"data/MainMenu.mn", 12, Wn,
         "hotkey 50 ('2') is also that of widget 1, at menus.dat:29: only that one fires"}}},
      {"tag commands naming no widget, text widgets counted",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .Command = "OnTag:5"},
                                           {.Kind = "button", .Command = "SwapTag:4"},
                                           {.Kind = "button", .Command = "OffTag:x"},
                                           {.Kind = "button", .Command = "SetMyTag:abc"}}}})},
        {"data/MainMenu.mn", Texts({{}})}},
       {{"menus.dat", 16, Wn, "'OnTag:5' names widget 5, but the widgets of this menu are numbered 0 to 4"},
        {"menus.dat", 38, Wn, "'OffTag:x' names no widget: 'x' is not a valid integer value"},
        {"menus.dat", 49, Wn, "'SetMyTag:abc': 'abc' is not a valid integer value"}}},
      {"music that is missing or does not play",
       {{"menus.dat", Script({{.Enter = "PlayMusic:song.ogg",
                               .Widgets = {{.Kind = "button", .Command = "PlayMusicOnce:tune.bad"},
                                           {.Kind = "button", .Command = "PlayMusic:fine.ogg"},
                                           {.Kind = "checkbox", .Command = "PlayMusic:tune.bad"},
                                           {.Kind = "picture", .Command = "PlayMusic:gone.ogg"}}}})},
        {"tune.bad", "not music"},
        {"fine.ogg", "music"}},
       {{"menus.dat", 6, Wn, "music file 'song.ogg' does not exist"},
        {"menus.dat", 16, Wn, "music file 'tune.bad' cannot be played: unsupported"},
        {"menus.dat", 30, Wn,
         "checkbox in a menu without CheckOn and CheckOff images: no mark is drawn beside it"},
        {"menus.dat", 38, Wn, "music file 'tune.bad' cannot be played: unsupported"}}},
      {"entry commands that wait: a bad time, and no next menu",
       {{"menus.dat", Script({{.Enter = "WaitAndGoToNext:soon"},
                              {.Name = "Second", .Enter = "WaitAndGoToNext:100"}})}},
       {{"menus.dat", 6, Wn, "'WaitAndGoToNext:soon': 'soon' is not a valid integer value"},
        {"menus.dat", 8, Wn, "menu 'Second' cannot be reached: no command or chain leads to it"},
        {"menus.dat", 12, Wn, "'WaitAndGoToNext:' on the last menu: there is no next menu"}}},
      {"a font face that is not installed",
       {{"menus.dat", Script({{}})},
        {"data/MainMenu.mn", Texts({{.Face = "NoSuchFace"}, {.Face = "Arial"}, {.Face = ""}})}},
       {{"data/MainMenu.mn", 7, Wn,
         "no installed font has the face 'NoSuchFace' or a metric-compatible alias of it: "
         "captions are drawn in 'DejaVu Sans'"}}},
      {"programs and documents that are no file of the set",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .Command = "Exec:setup.exe"},
                                           {.Kind = "button", .Command = "ExecAndClose:TOOLS\\Run.sh"},
                                           {.Kind = "button", .Command = "Exec:https://example.com/"},
                                           {.Kind = "button", .Command = "ExecAndClose:"}}}})},
        {"tools/run.sh", "#!/bin/sh\n"}},
       {{"menus.dat", 16, Wn,
         "'Exec:setup.exe' names no file of the menu set (it may be installed elsewhere)"}}},
      {"a menu that copies more than 10 megapixels per frame",
       {{"config.cfg", "[PARAMS]\r\nScreenWidth=2000\r\nScreenHeight=1000\r\n"},
        {"menus.dat",
         Script({{.Widgets = {{.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Kind = "button", .Command = "Second"}}},
                 // Exactly 10 megapixels is not more than 10.
                 {.Name = "Second",
                  .Widgets = {{.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"}}}})}},
       {{"menus.dat", 2, Wn, "the widgets of this menu copy 12.0 megapixels per frame, more than 10"}},
       [] { WriteBmp24("big.bmp", 2000, 1000, 0x102030u); }},
      // A scrollbar as wide as the screen copies 99 track tiles (1980
      // pixels), both caps and the thumb over them: 2020 pixels a row, so
      // five of them pass 10 megapixels where their area alone would not.
      {"scrollbars count every part the renderer copies",
       {{"config.cfg", "[PARAMS]\r\nScreenWidth=2000\r\nScreenHeight=1000\r\n"},
        {"menus.dat",
         Script({{.Widgets = {{.Kind = "scrollbar", .Width = "2000", .Height = "1000", .Normal = "tall.bmp", .Hover = "tall.bmp"},
                              {.Kind = "scrollbar", .Width = "2000", .Height = "1000", .Normal = "tall.bmp", .Hover = "tall.bmp"},
                              {.Kind = "scrollbar", .Width = "2000", .Height = "1000", .Normal = "tall.bmp", .Hover = "tall.bmp"},
                              {.Kind = "scrollbar", .Width = "2000", .Height = "1000", .Normal = "tall.bmp", .Hover = "tall.bmp"},
                              {.Kind = "scrollbar", .Width = "2000", .Height = "1000", .Normal = "tall.bmp", .Hover = "tall.bmp"}}}})}},
       {{"menus.dat", 2, Wn, "the widgets of this menu copy 10.1 megapixels per frame, more than 10"}},
       [] { WriteBmp24("tall.bmp", 60, 1000, 0x808080u); }},
  };
}

void WriteImages() {
  WriteBmp24("bg.bmp", 64, 48, 0x101010u);
  WriteBmp24("n.bmp", 24, 4, 0x00FF00u);
  WriteBmp24("odd.bmp", 25, 4, 0x00FF00u);
  WriteBmp24("bar.bmp", 60, 4, 0x808080u);
  WriteBmp24("narrow.bmp", 40, 4, 0x808080u);
  WriteBmp24("on.bmp", 3, 3, 0xFFFFFFu);
  WriteBmp24("off.bmp", 3, 3, 0x000000u);
  WriteFile("bad.bmp", "this is not a bitmap");
}

class CheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSharedState();
    savedExeDir_ = ExeDir();
  }
  void TearDown() override {
    SetExeDir(savedExeDir_);
    ResetSharedState();
  }

  // Checks a set written into a fresh folder that stands for the
  // executable's directory, as `menushell --check FOLDER` has it.
  std::vector<TDiagnostic> Check(const TCheckCase& c) {
    TTempDir dir;
    WriteImages();
    for (const auto& [name, bytes] : c.Files) WriteFile(name, bytes);
    if (c.Setup) c.Setup();
    ResetSharedState();
    SetExeDir(dir.Path());
    return CheckMenuSet(probe_);
  }

  TFakeMediaProbe probe_;
  std::string savedExeDir_;
};

TEST_F(CheckTest, EveryKindOfProblemAtItsPlace) {
  for (const TCheckCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Check(c), c.Expected);
  }
}

TEST_F(CheckTest, EachMusicFileAndFaceIsProbedOnce) {
  const TCheckCase c{
      "",
      {{"menus.dat", Script({{.Enter = "PlayMusic:a.bad",
                              .Widgets = {{.Kind = "button", .Command = "PlayMusic:a.bad"}}}})},
       {"data/MainMenu.mn", Texts({{.Face = "NoSuchFace"}, {.Face = "NoSuchFace"}})},
       {"a.bad", ""}},
      {}};
  const std::vector<TDiagnostic> found = Check(c);
  EXPECT_EQ(found.size(), 4u);
  EXPECT_EQ(probe_.musicAsked, 1);
  EXPECT_EQ(probe_.facesAsked, 1);
}

// What --watch builds on: a load into a set of its own leaves the running
// model as it is, whether it reports to a sink or throws.
TEST_F(CheckTest, LoadingASetLeavesTheRunningModelAlone) {
  TTempDir dir;
  WriteImages();
  Menus.emplace_back().Name = "Running";
  MainMenuIndex = CurrentMenu = 0;

  WriteFile("menus.dat", Script({{.Name = "A"}, {.Name = "MainMenu", .Widgets = {{}}}}));
  TMenuSet set;
  TDiagnosticList found;
  LoadMenuSet(set, &found);
  EXPECT_TRUE(found.Items.empty());
  ASSERT_EQ(set.Menus.size(), 2u);
  EXPECT_EQ(set.MainMenuIndex, 1);
  ASSERT_EQ(set.Sources.size(), 2u);
  ASSERT_EQ(set.Sources[1].Widgets.size(), 1u);
  EXPECT_EQ(set.Sources[1].Widgets[0].NormalLine, 19);

  WriteFile("menus.dat", Join({"1", "MainMenu", "gone.bmp"}));
  try {
    LoadMenuSet(set);
    ADD_FAILURE() << "the load did not fail";
  } catch (const ELocatedError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file gone.bmp");
    EXPECT_EQ(e.File, "menus.dat");
    EXPECT_EQ(e.Line, 3);
  }
  ASSERT_EQ(Menus.size(), 1u);
  EXPECT_EQ(Menus[0].Name, "Running");
}

TEST(DiagnosticTest, FormatsAsCompilersDo) {
  EXPECT_EQ(FormatDiagnostic({"menus.dat", 37, TSeverity::Error, "'abc' is not a valid integer value"}),
            "menus.dat:37: error: 'abc' is not a valid integer value");
  EXPECT_EQ(FormatDiagnostic({"menus.dat", 0, TSeverity::Error, "File not found"}),
            "menus.dat: error: File not found");
  // A line break in the data's text stays on one line.
  EXPECT_EQ(FormatDiagnostic({"data/Options.mn", 12, TSeverity::Warning, "no menu is named '\xC3\x89t\xC3\xA9\r\nx'"}),
            "data/Options.mn:12: warning: no menu is named '\xC3\x89t\xC3\xA9  x'");
}

}  // namespace
