// The menu set check: each case writes a small menu set into a scratch
// folder and lists, file by file and line by line, every diagnostic the
// check must give for it and nothing else. Music and fonts come from a fake
// probe; the real one has tests of its own.
#include "menu/check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/config.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "os/paths.h"
#include "formats/codepage.h"
#include "support/config_mistakes.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/recorders.h"
#include "support/shared_state.h"

// Records name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

void PrintTo(const TDiagnostic& d, std::ostream* out) { *out << FormatDiagnostic(d); }

namespace {

// A widget of the script: 10 lines (kind, X, Y, Width, Height, Normal,
// Hover, FrameDelay, Command, Tag), and a hotkey line for a button. Without
// an X, the widgets of a menu stand side by side, 16 pixels apart, so that
// none lies over another.
struct W {
  // The defaults describe a widget the check has nothing to say about: a picture 12 pixels wide
  // over n.bmp, which WriteImages makes 24 by 4, so its strip holds two whole frames. The fields
  // are strings because a case may need text that is no proper number, such as '12 px' for X.
  // Cases name the fields with designated initializers, which C++ accepts only in the order of
  // declaration, so moving a field here can stop cases from compiling.
  std::string Kind = "picture";
  // An empty X never reaches the file: Record puts a place worked out from the widget's index
  // there. A case that wants an overlap has to give the place itself, as X '0' does to land on
  // widget 0.
  std::string X, Y = "0", Width = "12", Height = "4";
  std::string Normal = "n.bmp", Hover = "n.bmp";
  // An empty command leads nowhere. A second menu therefore stays unreached unless a button, an
  // entry command or IdleMenu leads to it, and the row then has to expect that warning too.
  std::string Command;
  // Several rows put more than one button with HotKey 0 into a menu and expect no warning about a
  // shared hotkey, so 0 has to mean that there is none. For a kind other than button, Record drops
  // this field.
  std::string HotKey = "0";
  std::string Tag = "0", FrameDelay = "1";

  // The index is the widget's number within its own menu and matters only when X is empty: widget
  // 0 goes to 0 and widget 3 to 48. With the default Width of 12 this leaves 4 free columns
  // between neighbours. Widget 39 ends at 624 + 12 = 636, the last one that still fits into the
  // default buffer of 640 pixels.
  TWidgetRecord Record(size_t index) const {
    const std::string x = X.empty() ? std::to_string(16 * index) : X;
    // The list is positional and follows the lines of menus.dat, not the fields above: FrameDelay
    // and Command come before Tag, and the hotkey is last. Only the exact kind 'button' gets a
    // hotkey line. A misspelt 'Button' is written with 10 lines instead of 11, which matches what
    // the program reads for a kind it does not know, so the widgets after it stay in step.
    return {Kind, x, Y, Width, Height, Normal, Hover, FrameDelay, Command, Tag,
            Kind == "button" ? std::optional(HotKey) : std::nullopt};
  }
};

// A menu entry: 6 lines (name, background, marks, entry command, count).
struct M {
  std::string Name = "MainMenu";
  std::string Background = "bg.bmp";
  std::string On, Off, Enter;
  std::vector<W> Widgets;
};

// The menu count in the text agrees with the list. A row that needs a wrong count puts its own in
// front of Script(...).substr(3), which cuts off one digit, a carriage return and a line feed.
// That works only while the list holds fewer than ten menus.
std::string Script(const std::vector<M>& menus) {
  std::vector<TMenuRecord> records;
  for (const M& m : menus) {
    // The reference points into records and holds only until the next emplace_back, which may move
    // the elements. It is used within this one pass of the loop only.
    TMenuRecord& record = records.emplace_back(TMenuRecord{m.Name, m.Background, m.On, m.Off, m.Enter});
    // The numbering starts again at 0 for each menu, so the first widget of any menu stands at X 0
    // unless it names another place.
    for (size_t j = 0; j < m.Widgets.size(); ++j) record.Widgets.push_back(m.Widgets[j].Record(j));
  }
  return ScriptText(records);
}

// A text widget: kind, X, Y, Width, Height, background, face (line 7),
// size (8), colour, caption, command (11), a button's hotkey (12), and the
// closing line. Without an X, text widgets stand side by side from 400 on,
// clear of the script's widgets and of each other.
struct T {
  // The position can be chosen but the size cannot: Record writes a box of 20 by 10 and the text
  // colour clWhite for every caption. A row that needs something else on those lines, or a record
  // with a line missing, writes the lines itself with JoinLines.
  std::string Kind = "picture";
  std::string X, Y = "0";
  // A plain colour, because 'Transparent' copies the menu's background into the caption and brings
  // a warning of its own when it lies over an image button.
  std::string Background = "clNavy";
  std::string Face = "Arial", Size = "8";
  // One visible character, so that a text button has something to say with Speak=1. The rows about
  // silent buttons set an empty caption or one of blanks and a bar.
  std::string Caption = "x";
  std::string Command;
  std::string HotKey = "0";
  // Written as an empty line when it holds nothing. It cannot be left out: the reader would take
  // the kind of the next record for it and go wrong some lines later, which one of the rows below
  // shows. It also carries the spoken label, as in 'Say: Back'.
  std::string Closing;

  // Caption 0 goes to 400 and caption 1 to 424, 4 pixels apart at a width of 20. Caption 9 ends at
  // 616 + 20 = 636, still inside 640, while caption 10 would start at 640 and be reported as lying
  // outside. On the other side, script widgets without an X stay left of 400 up to widget 24,
  // which ends at 396. A row with more widgets than that has to place them itself.
  TCaptionRecord Record(size_t index) const {
    const std::string x = X.empty() ? std::to_string(400 + 24 * index) : X;
    return {Kind, x, Y, "20", "10", Background, Face, Size, "clWhite", Caption, Command,
            Kind == "button" ? std::optional(HotKey) : std::nullopt, Closing};
  }
};

// Here k counts the captions of this file only. The program numbers text widgets after those of
// the script: in a menu with four script widgets, the first caption is widget 4, and that is the
// number that tag commands and the messages about overlaps use.
std::string Texts(const std::vector<T>& records) {
  std::vector<TCaptionRecord> captions;
  for (size_t k = 0; k < records.size(); ++k) captions.push_back(records[k].Record(k));
  // The text has no byte-order mark, so the program reads it as Windows-1252. Captions outside
  // ASCII belong in Utf8Texts, except in the row that shows the warning about just this mistake.
  return CaptionFileText(captions);
}

// The same, as a UTF-8 file with its byte-order mark.
std::string Utf8Texts(const std::vector<T>& records) { return "\xEF\xBB\xBF" + Texts(records); }

// The common end of the warnings about characters no font has. It begins with the colon because
// the rows append it directly to the list of characters, which names at most three and counts the
// rest.
const std::string kBoxed = ": captions show the font's missing-character box in their place";

// Some failures make the reader lose its place in the file, and a row then lists an E followed by
// an N at the same line. An image that cannot be opened gives an E alone, because reading goes on
// after it and later problems are still reported.
constexpr TSeverity E = TSeverity::Error;
// W is the widget struct above, so the warning takes two letters.
constexpr TSeverity Wn = TSeverity::Warning;
constexpr TSeverity N = TSeverity::Note;

// The rows are filled by position, so a new field belongs at the end, where the existing rows can
// leave it out as they do with Setup. An empty Expected is a claim of its own: the set must give
// no diagnostic whatever.
struct TCheckCase {
  const char* Name;
  // The names are relative to the scratch folder and may contain a subfolder. As this is a map,
  // the files are written in the order of their names, whatever the order in the row, and a name
  // can occur only once. A row without menus.dat is about the missing script. Leaving out
  // config.cfg is no problem to the check: the first row has none and expects nothing.
  std::map<std::string, std::string> Files;  // menus.dat, data/*.mn, config.cfg, anything else
  // Compared as a whole list, so the order counts as well as the contents. The rows have
  // config.cfg first, then menus.dat, then the files below data, with the lines ascending inside a
  // file. Where several diagnostics share a line, they stand in the order the check gives them,
  // for example the warning about a kind before the error it led to.
  std::vector<TDiagnostic> Expected;
  // For what a map of texts cannot express, such as real bitmaps or a folder where a file is
  // expected. It runs inside the scratch folder after the files are written. In rows that leave it
  // out it is empty, and calling an empty std::function throws, so Check tests it first.
  std::function<void()> Setup;
};

// The end of the note for a file that was given up. A row puts the file's name in front, hence the
// leading blank. The note concerns that one file: the others are still read, and a row has to list
// what they give.
const std::string kStop = " cannot be read past this point";

std::vector<TCheckCase> Cases() {
  // A row must also list what its set causes on the side, such as a second menu nobody reaches.
  // Some expected numbers are worked out: a value too large for its byte keeps the remainder by
  // 256, so 600 is read as 88, 353 as 97 and -1 as 255. The cost of a frame is the sum over the
  // widgets: six of 2000 x 1000 make 12.0 megapixels and are reported, five make exactly 10 and
  // are not. Five scrollbars of 2020 x 1000 make 10.1.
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
       {{"data/MainMenu.mn", 8, E, "'12pt' is not a valid integer value for the font size"},
        {"data/MainMenu.mn", 8, N, "data/MainMenu.mn" + kStop},
        {"data/Second.mn", 2, Wn,
         "the widget's rectangle (700, 0, 20 x 10) lies wholly outside the 640 x 480 back buffer"}}},
      {"a menu nobody reaches stays unreached, whatever its own file holds",
       {{"menus.dat", Script({{}, {.Name = "Lost"}})}, {"data/Lost.mn", Texts({{.Size = "big"}})}},
       {{"menus.dat", 8, Wn, "menu 'Lost' cannot be reached: no command or chain leads to it"},
        {"data/Lost.mn", 8, E,
         "'big' is not a valid integer value for the font size: a line seems to be missing above"},
        {"data/Lost.mn", 8, N, "data/Lost.mn" + kStop}}},
      {"a number that is no number",
       {{"menus.dat", JoinLines({"1", "MainMenu", "bg.bmp", "", "", "", "1", "picture", "12px"})}},
       {{"menus.dat", 9, E, "Invalid numeric input '12px' for X"}, {"menus.dat", 9, N, "menus.dat" + kStop}}},
      {"a negative widget count",
       {{"menus.dat", JoinLines({"1", "MainMenu", "bg.bmp", "", "", "", "-3"})}},
       {{"menus.dat", 7, E, "Range check error"}, {"menus.dat", 7, N, "menus.dat" + kStop}}},
      {"a menu count that promises more than the file holds",
       {{"menus.dat", "2\r\n" + Script({{}}).substr(3)}},
       {{"menus.dat", 1, E, "the file ends after 1 of the 2 menus counted here"}}},
      {"a widget cut short by the end of the file",
       {{"menus.dat", JoinLines({"1", "MainMenu", "bg.bmp", "", "", "", "1", "picture", "0", "0"})}},
       {{"menus.dat", 8, E, "this widget is cut short by the end of the file"}}},
      // A start gives the very same message.
      {"an empty line after the last text widget starts one that the file ends inside",
       {{"menus.dat", Script({{}})}, {"data/MainMenu.mn", Texts({{}}) + "\r\n"}},
       {{"data/MainMenu.mn", 13, E,
         "'' is not a valid integer value for X: the file ends inside this text widget (an empty "
         "line after the last record starts a new one)"}}},
      {"a text widget that the file ends inside",
       {{"menus.dat", Script({{}})}, {"data/MainMenu.mn", JoinLines({"picture", "0", "0"})}},
       {{"data/MainMenu.mn", 1, E,
         "'' is not a valid integer value for Width: the file ends inside this text widget"}}},
      {"a script that counts no menu",
       {{"menus.dat", "0\r\n"}},
       {{"menus.dat", 1, E, "The menu script menus.dat holds no menu"}}},
      {"no script", {}, {{"menus.dat", 0, E, "File not found"}}},
      {"a configuration a start refuses leaves out what needs the screen",
       {{"config.cfg", "[PARAMS]\r\nScreenWidth=0\r\nBackgroundColor=clPink\r\n"},
        {"menus.dat", Script({{.Widgets = {{.X = "9999"}}}})}},
       {{"config.cfg", 2, E, "Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384"},
        {"config.cfg", 3, E, "'clPink' is not a valid integer value"}}},
      {"a colour name misspelt",
       {{"config.cfg", "[PARAMS]\r\nBackgroundColor=clTeel\r\n"}, {"menus.dat", Script({{}})}},
       {{"config.cfg", 2, E, "'clTeel' is not a valid integer value; did you mean 'clTeal'?"}}},

      // A stop says the words at its centre: an image button under a
      // caption says the caption, a picture is no stop.
      {"with Speak=1, a place the arrows stop at that has nothing to say",
       {{"config.cfg", "[PARAMS]\r\nSpeak=1\r\n"},
        {"menus.dat", Script({{.Widgets = {{.Kind = "button"},
                                           {.Kind = "button", .Tag = "0 Say: Go"},
                                           {},
                                           {.Kind = "button", .X = "404"}}}})},
        {"data/MainMenu.mn", Texts({{.Kind = "button", .Caption = "Play"},
                                    {.Kind = "button", .Caption = " | "},
                                    {.Kind = "button", .Caption = "", .Closing = "Say: Back"},
                                    {.Kind = "checkbox", .Caption = ""}})}},
       {{"menus.dat", 8, Wn,
         "with Speak=1 this button says nothing when it takes the focus: it has no caption and no "
         "spoken label; write one after the number on its Tag line, as in '0 Say: Start the game'"},
        {"data/MainMenu.mn", 14, Wn,
         "with Speak=1 this button says nothing when it takes the focus: it has no caption and no "
         "spoken label; write one on the record's closing line, as in 'Say: Start the game'"},
        {"data/MainMenu.mn", 40, Wn, "checkbox in a menu without CheckOn and CheckOff images: no mark is drawn beside it"},
        {"data/MainMenu.mn", 40, Wn,
         "with Speak=1 this checkbox says nothing when it takes the focus: it has no caption and no "
         "spoken label; write one on the record's closing line, as in 'Say: Start the game'"}}},
      {"without Speak=1 a place may say nothing",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button"}}}})}},
       {}},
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
       {{"menus.dat", 16, Wn, "no menu is named 'Optoins'"},  // no name of the set is near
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
         "the widget's rectangle (48, 480, 12 x 4) lies wholly outside the 640 x 480 back buffer"}}},
      {"strips that do not divide into frames and a narrow scrollbar sheet",
       {{"menus.dat",
         Script({{.Widgets = {{.Normal = "odd.bmp"},
                              {.Kind = "button", .Hover = "odd.bmp"},
                              {.Kind = "scrollbar", .Width = "100", .Normal = "narrow.bmp",
                               .Hover = "bar.bmp"}}}})}},
       {{"menus.dat", 13, Wn,
         "the Normal strip is 25 pixels wide, not a multiple of the widget's Width 12: say 24, or 2 "
         "frames of 12 plus 1 column left over, which are never drawn"},
        {"menus.dat", 24, Wn,
         "the Hover strip is 25 pixels wide, not a multiple of the widget's Width 12: say 24, or 2 "
         "frames of 12 plus 1 column left over, which are never drawn"},
        {"menus.dat", 34, Wn,
         "the Normal sheet of this scrollbar is 40 pixels wide; caps, thumb and a track tile need at "
         "least 41"}}},
      {"a strip narrower than the widget holds no frame",
       {{"menus.dat", Script({{.Widgets = {{.Width = "56"}}}})}},
       {{"menus.dat", 13, Wn,
         "the Normal strip is 24 pixels wide, narrower than the widget's Width 56: that is zero "
         "frames, and only its 24 columns are drawn; make it 56 wide, or say Width 24"},
        {"menus.dat", 14, Wn,
         "the Hover strip is 24 pixels wide, narrower than the widget's Width 56: that is zero "
         "frames, and only its 24 columns are drawn; make it 56 wide, or say Width 24"}}},
      {"a menu name that does not resolve gets the nearest of the set",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .Command = "options"},
                                           {.Kind = "button", .X = "20", .Command = "Optoins"},
                                           {.Kind = "button", .X = "40", .Command = "Nowhere"}}},
                              {.Name = "Options"},
                              {.Name = "Optional"}})}},
       {{"menus.dat", 16, Wn, "no menu is named 'options'; did you mean 'Options'?"},
        {"menus.dat", 27, Wn, "no menu is named 'Optoins'; did you mean 'Options'?"},
        {"menus.dat", 38, Wn, "no menu is named 'Nowhere'"},
        {"menus.dat", 41, Wn, "menu 'Options' cannot be reached: no command or chain leads to it"},
        {"menus.dat", 47, Wn, "menu 'Optional' cannot be reached: no command or chain leads to it"}}},

      // --- what a start reads otherwise than it is written -------------------
      {"kinds written in another case",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "Picture"}}}})},
        {"data/MainMenu.mn", Texts({{.Kind = "Button"}})}},
       {{"menus.dat", 8, Wn,
         "'Picture' is no widget kind (did you mean 'picture'? kinds are written in lower case, "
         "without blanks): this widget is never drawn and a click on it does nothing"},
        {"data/MainMenu.mn", 1, Wn,
         "'Button' is no widget kind (did you mean 'button'? kinds are written in lower case, "
         "without blanks): this widget is never drawn and a click on it does nothing; no HotKey "
         "line is read for it"}}},
      {"a menu count smaller than the menus in the file",
       {{"menus.dat", "2\r\n" + Script({{.Enter = "WaitAndGoToNext:10"},
                                        {.Name = "Second"},
                                        {.Name = "Third"}}).substr(3) + "\r\n\r\n"}},
       {{"menus.dat", 1, Wn,
         "the menu count is 2, but the file goes on after the last of them, at line 14, with 1 "
         "more menu: it is never read; say 3"}}},
      {"a widget count smaller than the widgets of a menu",
       {{"menus.dat", JoinLines({"2", "MainMenu", "bg.bmp", "", "", "WaitAndGoToNext:1", "0",
                                 "picture", "0", "0", "12", "4", "n.bmp", "n.bmp", "1", "", "0",
                                 "Second", "bg.bmp", "", "", "", "0"})}},
       {{"menus.dat", 8, Wn,
         "this menu is named 'picture', like the widget kind 'picture': the widget count of the "
         "menu above may be smaller than its widgets"},
        {"menus.dat", 9, E, "Cannot open file 0"},
        {"menus.dat", 10, E, "Cannot open file 0"},
        {"menus.dat", 11, E, "Cannot open file 12"},
        {"menus.dat", 13, E,
         "Invalid numeric input 'n.bmp' for the widget count: a line seems to be missing above"},
        {"menus.dat", 13, N, "menus.dat" + kStop}}},
      {"a file saved as UTF-8 without a byte-order mark",
       {{"menus.dat", Script({{}})}, {"data/MainMenu.mn", Texts({{.Caption = "P\xC3\xA9rez"}})}},
       {{"data/MainMenu.mn", 10, Wn,
         "this file has no byte-order mark, so it is read as Windows-1252 and 'P\xC3\xA9rez' shows "
         "as 'P\xC3\x83\xC2\xA9rez'; it looks like UTF-8: add a byte-order mark (save it as UTF-8 "
         "with BOM), or save it as Windows-1252"}}},
      {"files with the UTF-8 byte-order mark are read as UTF-8",
       {{"menus.dat", "\xEF\xBB\xBF" + Script({{}})},
        {"data/MainMenu.mn", "\xEF\xBB\xBF" + Texts({{.Caption = "P\xC3\xA9rez"}})}},
       {}},
      {"a UTF-16 byte-order mark in front of the count",
       {{"menus.dat", "\xFF\xFE" + Script({{}})}},
       {{"menus.dat", 1, E,
         "Invalid numeric input '\xC3\xBF\xC3\xBE" "1' for the menu count: the file begins with a "
         "byte-order mark (UTF-16)"},
        {"menus.dat", 1, N, "menus.dat" + kStop}}},
      {"a UTF-16 byte-order mark in front of a text widget's kind",
       {{"menus.dat", Script({{}})}, {"data/MainMenu.mn", "\xFF\xFE" + Texts({{}})}},
       {{"data/MainMenu.mn", 1, Wn,
         "'\xC3\xBF\xC3\xBEpicture' is no widget kind: the file begins with a byte-order mark "
         "(UTF-16), read as part of the kind: this widget is never drawn and a click on it does "
         "nothing"}}},
      {"a Transparent caption over an image button",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button"}}}})},
        {"data/MainMenu.mn", Texts({{.X = "0", .Background = "Transparent"}})}},
       {{"data/MainMenu.mn", 1, Wn,
         "this picture lies over button 0 (menus.dat:8) and takes its clicks where they overlap: a "
         "click there does nothing"},
        {"data/MainMenu.mn", 6, Wn,
         "this 'Transparent' caption is a copy of the menu's background taken at load time: it "
         "wipes out button 0 (menus.dat:8) where they overlap"}}},
      {"pictures and captions over buttons take their clicks",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .Command = "Second"},
                                           {.Kind = "picture", .X = "0"},
                                           {.Kind = "button", .X = "100", .Command = "Second"},
                                           {.Kind = "picture", .X = "200"}}},
                              {.Name = "Second"}})},
        {"data/MainMenu.mn", Texts({{.Kind = "button", .X = "100", .Command = "Second"},
                                    {.Kind = "button", .X = "100", .Command = "Exit", .HotKey = "1"}})}},
       {{"menus.dat", 19, Wn,
         "this picture lies over button 0 (menus.dat:8) and takes its clicks where they overlap: a "
         "click there does nothing"},
        {"data/MainMenu.mn", 14, Wn,
         "this button lies over button 2 (menus.dat:29) and takes its clicks where they overlap: a "
         "click there runs 'Exit' instead"},
        {"data/MainMenu.mn", 14, Wn,
         "this button lies over button 4 (data/MainMenu.mn:1) and takes its clicks where they "
         "overlap: a click there runs 'Exit' instead"}}},
      {"numbers that do not fit in their byte",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .HotKey = "353", .Tag = "600"},
                                           {.X = "100", .FrameDelay = "-1"}}}})},
        {"data/MainMenu.mn", Texts({{.Kind = "button", .HotKey = "-1"}})}},
       {{"menus.dat", 17, Wn, "Tag 600 does not fit in a byte (0 to 255): it is read as 88"},
        {"menus.dat", 18, Wn, "HotKey 353 does not fit in a byte (0 to 255): it is read as 97"},
        {"menus.dat", 26, Wn, "FrameDelay -1 does not fit in a byte (0 to 255): it is read as 255"},
        {"data/MainMenu.mn", 12, Wn, "HotKey -1 does not fit in a byte (0 to 255): it is read as 255"}}},
      {"text after a number, and a line longer than a short string",
       {{"menus.dat", Script({{.Widgets = {{.X = "12 px", .Command = std::string(300, 'c')}}}})}},
       {{"menus.dat", 9, Wn, "the text 'px' after X 12 is ignored"},
        {"menus.dat", 16, Wn, "the command is longer than 255 characters: only the first 255 are read"}}},
      {"names that differ only in case",
       {{"menus.dat", Script({{.Widgets = {{.Normal = "btn_play.bmp", .Hover = "btn_play.bmp"}}}})},
        {"data/MainMenu.mn", Texts({{}})},
        {"data/mainmenu.mn", Texts({{}})}},
       {{"menus.dat", 2, Wn,
         "'\\data\\MainMenu.mn' could stand for 'MainMenu.mn' and 'mainmenu.mn', whose names differ "
         "only in case: 'MainMenu.mn' is used; rename or remove the other"},
        {"menus.dat", 13, Wn,
         "'btn_play.bmp' could stand for 'BTN_PLAY.bmp' and 'Btn_Play.bmp', whose names differ only "
         "in case: 'BTN_PLAY.bmp' is used; rename or remove the other"}},
       [] {
         // Neither file is spelt like the 'btn_play.bmp' of the script, so there is no exact match
         // to settle the choice. The row expects BTN_PLAY.bmp, the one that sorts first by its
         // bytes ('T' before 't'), although it is written second here. For the caption file an
         // exact match does exist, and MainMenu.mn is expected to win.
         WriteBmp24("Btn_Play.bmp", 24, 4, 0x00FF00u);
         // Both candidates are valid strips of two frames, 24 = 2 * 12, so that whichever is taken
         // adds no warning about its width and the row shows the ambiguous name alone.
         WriteBmp24("BTN_PLAY.bmp", 24, 4, 0x0000FFu);
       }},
      // Saved as "Unicode" by a Windows editor: read as the text it holds,
      // and the check names the encoding.
      {"files saved as UTF-16",
       {{"menus.dat", "\xFF\xFE" + Utf8ToUtf16(Script({{}}), TUtf16::Le)},
        {"data/MainMenu.mn", "\xFE\xFF" + Utf8ToUtf16(Texts({{}}), TUtf16::Be)}},
       {{"menus.dat", 0, TSeverity::Note,
         "this file is UTF-16 (little-endian) text, read as such; UTF-8 with a byte-order mark is read the "
         "same way everywhere"},
        {"data/MainMenu.mn", 0, TSeverity::Note,
         "this file is UTF-16 (big-endian) text, read as such; UTF-8 with a byte-order mark is read the same "
         "way everywhere"}}},
      // One folder on Windows, two here: the name's folder is the first
      // that matches.
      {"folders that differ only in case",
       {{"menus.dat", Script({{.Enter = "PlayMusic:snd\\a.ogg",
                               .Widgets = {{.Normal = "gfx\\n.bmp", .Hover = "GFX\\n.bmp"}}}})},
        {"snd/a.ogg", "music"},
        {"SND/b.ogg", "music"}},
       {{"menus.dat", 6, Wn,
         "'snd\\a.ogg' lies in a folder that could be 'snd' or 'SND', whose names differ only in case (one "
         "folder on Windows, not here): 'snd' is used; move the files into one folder"},
        {"menus.dat", 13, Wn,
         "'gfx\\n.bmp' lies in a folder that could be 'gfx' or 'GFX', whose names differ only in case (one "
         "folder on Windows, not here): 'gfx' is used; move the files into one folder"},
        {"menus.dat", 14, Wn,
         "'GFX\\n.bmp' lies in a folder that could be 'GFX' or 'gfx', whose names differ only in case (one "
         "folder on Windows, not here): 'GFX' is used; move the files into one folder"}},
       [] {
         // Both folders hold an n.bmp, so each of the two spellings in the script finds its own
         // folder and opens an image. The only thing left to report is that the folder is
         // ambiguous. The exact spelling wins each time: 'gfx' for the Normal strip and 'GFX' for
         // the Hover strip.
         WriteBmp24("gfx/n.bmp", 24, 4, 0x00FF00u);
         // The folders snd and SND of the same row come from its Files. They hold different names,
         // a.ogg and b.ogg, which shows that the warning is about the folders and does not need
         // the same file in both.
         WriteBmp24("GFX/n.bmp", 24, 4, 0x0000FFu);
       }},
      {"images in another format under a .bmp name",
       {{"menus.dat", Script({{.Widgets = {{.Normal = "p.bmp", .Hover = "j.bmp"}}}})},
        {"p.bmp", std::string("\x89PNG\r\n\x1A\n", 8) + "rest"},
        {"j.bmp", "\xFF\xD8\xFF\xE0rest"}},
       {{"menus.dat", 13, E, "Bitmap image is not valid: this is a PNG image under a .bmp name; name it .png"},
        {"menus.dat", 14, E, "Bitmap image is not valid: this is a JPEG image under a .bmp name; name it .jpg"}}},
      {"the text-widget file of a menu whose script record fails is still read",
       {{"menus.dat", JoinLines({"1", "MainMenu", "bg.bmp", "", "", "", "1", "picture", "12px"})},
        {"data/MainMenu.mn", Texts({{.Size = "28pt"}})}},
       {{"menus.dat", 9, E, "Invalid numeric input '12px' for X"},
        {"menus.dat", 9, N, "menus.dat" + kStop},
        {"data/MainMenu.mn", 8, E, "'28pt' is not a valid integer value for the font size"},
        {"data/MainMenu.mn", 8, N, "data/MainMenu.mn" + kStop}}},

      // --- a line missing or one too many: placed where the record went wrong
      {"a kind with a trailing blank reads no hotkey line",
       {{"menus.dat", JoinLines({"1", "MainMenu", "bg.bmp", "", "", "", "2",
                                 "button ", "0", "0", "12", "4", "n.bmp", "n.bmp", "1", "", "0", "49",
                                 "button", "20", "0", "12", "4", "n.bmp", "n.bmp", "1", "", "0", "50"})}},
       {{"menus.dat", 8, Wn,
         "'button ' is no widget kind (did you mean 'button'? kinds are written in lower case, "
         "without blanks): this widget is never drawn and a click on it does nothing; no HotKey "
         "line is read for it"},
        {"menus.dat", 8, E,
         "Invalid numeric input 'button' for X (line 19): the widget of this line, of kind "
         "'button ', reads no HotKey line, so the next line was read as the next widget's kind"},
        {"menus.dat", 8, N, "menus.dat" + kStop}}},
      {"a text button without its hotkey line",
       {{"menus.dat", Script({{}})},
        {"data/MainMenu.mn", JoinLines({"button", "0", "0", "20", "10", "clNavy", "Arial", "8", "clWhite", "x", "",
                                        "", "picture", "0", "30", "20", "10", "clNavy", "Arial", "8", "clWhite", "x", "", ""})}},
       {{"data/MainMenu.mn", 12, E,
         "Invalid numeric input 'picture' for HotKey (line 13): a line seems to be missing above"},
        {"data/MainMenu.mn", 12, N, "data/MainMenu.mn" + kStop}}},
      {"a text widget without its closing line",
       {{"menus.dat", Script({{}})},
        {"data/MainMenu.mn", JoinLines({"picture", "0", "0", "20", "10", "clNavy", "Arial", "8", "clWhite", "x", "",
                                        "picture", "0", "30", "20", "10", "Transparent", "Arial", "8", "clWhite", "x", "", ""})}},
       {{"data/MainMenu.mn", 12, E,
         "'Transparent' is not a valid integer value for Height (line 17): a line seems to be "
         "missing above, as this line, 'picture', was read as the closing line of the record before"},
        {"data/MainMenu.mn", 12, N, "data/MainMenu.mn" + kStop}}},
      {"a Tag line missing from a script widget",
       {{"menus.dat", JoinLines({"1", "MainMenu", "bg.bmp", "", "", "", "2",
                                 "picture", "0", "0", "12", "4", "n.bmp", "n.bmp", "1", "",
                                 "picture", "20", "0", "12", "4", "n.bmp", "n.bmp", "1", "", "0"})}},
       {{"menus.dat", 17, E, "Invalid numeric input 'picture' for Tag: a line seems to be missing above"},
        {"menus.dat", 17, N, "menus.dat" + kStop}}},
      {"backdrops written in another case",
       {{"menus.dat", Script({{}})}, {"data/MainMenu.mn", Texts({{.Background = "transparent"}})}},
       {{"data/MainMenu.mn", 6, E,
         "'transparent' is not a valid integer value for the background (did you mean "
         "'Transparent'? it is written exactly so)"},
        {"data/MainMenu.mn", 6, N, "data/MainMenu.mn" + kStop}}},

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
      // A name that misses a file of the set by a letter or two is
      // likely meant as that file.
      {"misspelt music and programs",
       {{"menus.dat", Script({{.Enter = "PlayMusic:sounds\\them.ogg",
                               .Widgets = {{.Kind = "button", .Command = "Exec:tools\\gam.sh"},
                                           {.Kind = "button", .Command = "ExecAndReturn:nothing.sh"}}}})},
        {"sounds/theme.ogg", "music"},
        {"tools/game.sh", "#!/bin/sh\n"}},
       {{"menus.dat", 6, Wn, "music file 'sounds\\them.ogg' does not exist; did you mean 'sounds\\theme.ogg'?"},
        {"menus.dat", 16, Wn,
         "'Exec:tools\\gam.sh' names no file of the menu set (it may be installed elsewhere); did you mean "
         "'tools\\game.sh'?"},
        {"menus.dat", 27, Wn,
         "'ExecAndReturn:nothing.sh' names no file of the menu set (it may be installed elsewhere)"}}},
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
      // The fake probe's fonts have everything but the private use area.
      {"captions whose every character some font has",
       {{"menus.dat", Script({{}})},
        {"data/MainMenu.mn",
         Utf8Texts({{.Caption = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC"},
                    {.Caption = "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC"}})}},
       {}},
      {"a character no installed font has, at its caption's line",
       {{"menus.dat", Script({{}})},
        {"data/MainMenu.mn", Utf8Texts({{.Caption = "ok"}, {.Caption = "a\xEE\x80\x80" "b"}})}},
       {{"data/MainMenu.mn", 22, Wn,
         "no installed font has private-use or unassigned characters ('\xEE\x80\x80' U+E000)" + kBoxed}}},
      // One warning per script and file, at the first caption that needs
      // it, with its first three characters.
      {"a script no font has is told once per file",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .Command = "Second"}}}, {.Name = "Second"}})},
        {"data/MainMenu.mn",
         Utf8Texts({{.Caption = "\xEE\x80\x81 \xEE\x80\x80 \xEE\x80\x81 \xEE\x80\x82\xEE\x80\x83"},
                    {.Kind = "button", .Caption = "\xEE\x80\x80|\xEF\xA3\xBF", .Command = "Second"}})},
        {"data/Second.mn", Utf8Texts({{.Caption = "\xEE\x80\x81"}})}},
       {{"data/MainMenu.mn", 10, Wn,
         "no installed font has private-use or unassigned characters ('\xEE\x80\x81' U+E001, "
         "'\xEE\x80\x80' U+E000, '\xEE\x80\x82' U+E002 and 1 more)" + kBoxed},
        {"data/Second.mn", 10, Wn,
         "no installed font has private-use or unassigned characters ('\xEE\x80\x81' U+E001)" + kBoxed}}},
      // Text that passes its box, in either weight of a button.
      {"a caption that does not fit its box",
       {{"menus.dat", Script({{}})},
        {"data/MainMenu.mn",
         Utf8Texts({{.Kind = "button", .Caption = "[too tall]"}, {.Caption = "[too wide]"}})}},
       {{"data/MainMenu.mn", 10, Wn,
         "the caption does not fit its box: its text reaches 5 pixels below the bottom edge, "
         "where it is cut off"},
        {"data/MainMenu.mn", 23, Wn,
         "the caption does not fit its box: a line with no place to wrap is 10 pixels wider than "
         "the box, where it is cut off"}}},
      {"programs and documents that are no file of the set",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .Command = "Exec:setup.exe"},
                                           {.Kind = "button", .Command = "ExecAndClose:TOOLS\\Run.sh"},
                                           {.Kind = "button", .Command = "Exec:https://example.com/"},
                                           {.Kind = "button", .Command = "ExecAndClose:"}}}})},
        {"tools/run.sh", "#!/bin/sh\n"}},
       {{"menus.dat", 16, Wn,
         "'Exec:setup.exe' names no file of the menu set (it may be installed elsewhere)"}}},
      {"a program to come back from that is no file of the set",
       {{"menus.dat", Script({{.Widgets = {{.Kind = "button", .Command = "ExecAndReturn:game.sh"},
                                           {.Kind = "button", .Command = "ExecAndReturn:tools/run.sh"}}}})},
        {"tools/run.sh", "#!/bin/sh\n"}},
       {{"menus.dat", 16, Wn,
         "'ExecAndReturn:game.sh' names no file of the menu set (it may be installed elsewhere)"}}},
      {"an idle menu no menu bears",
       {{"config.cfg", "[PARAMS]\r\nIdleSeconds=60\r\nIdleMenu=Attract\r\n"},
        {"menus.dat", Script({{}, {.Name = "attract"}})}},
       {{"config.cfg", 3, Wn,
         "IdleMenu names 'Attract', but no menu is named so: idling goes nowhere; did you mean 'attract'?"},
        {"menus.dat", 8, Wn, "menu 'attract' cannot be reached: no command or chain leads to it"}}},
      // Idling leads there, and on from there.
      {"the idle menu and its chain are reached",
       {{"config.cfg", "[PARAMS]\r\nIdleSeconds=60\r\nIdleMenu=Attract\r\n"},
        {"menus.dat", Script({{}, {.Name = "Attract", .Enter = "WaitAndGoToNext:5000"},
                              {.Name = "Attract2"}})}},
       {}},
      {"an idle menu without an idle time",
       {{"config.cfg", "[PARAMS]\r\nIdleMenu=Attract\r\n"},
        {"menus.dat", Script({{.Widgets = {{.Kind = "button", .Command = "Attract"}}},
                              {.Name = "Attract"}})}},
       {{"config.cfg", 2, Wn,
         "IdleMenu names 'Attract', but without an IdleSeconds above 0 the menu set never goes there"}}},
      {"a menu that copies more than 10 megapixels per frame",
       {{"config.cfg", "[PARAMS]\r\nScreenWidth=2000\r\nScreenHeight=1000\r\n"},
        {"menus.dat",
         Script({{.Widgets = {{.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.Kind = "button", .Command = "Second"}}},
                 // Exactly 10 megapixels is not more than 10.
                 {.Name = "Second",
                  .Widgets = {{.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"},
                              {.X = "0", .Width = "2000", .Height = "1000", .Normal = "big.bmp", .Hover = "big.bmp"}}}})}},
       {{"menus.dat", 2, Wn, "the widgets of this menu copy 12.0 megapixels per frame, more than 10"}},
       [] { WriteBmp24("big.bmp", 2000, 1000, 0x102030u); }},
      // A scrollbar as wide as the screen copies 99 track tiles (1980
      // pixels), both caps and the thumb over them: 2020 pixels a row, so
      // five of them pass 10 megapixels where their area alone would not.
      {"scrollbars count every part the renderer copies",
       {{"config.cfg", "[PARAMS]\r\nScreenWidth=2000\r\nScreenHeight=1000\r\n"},
        {"menus.dat",
         Script({{.Widgets = {{.Kind = "scrollbar", .X = "0", .Width = "2000", .Height = "1000", .Normal = "tall.bmp", .Hover = "tall.bmp"},
                              {.Kind = "scrollbar", .X = "0", .Width = "2000", .Height = "1000", .Normal = "tall.bmp", .Hover = "tall.bmp"},
                              {.Kind = "scrollbar", .X = "0", .Width = "2000", .Height = "1000", .Normal = "tall.bmp", .Hover = "tall.bmp"},
                              {.Kind = "scrollbar", .X = "0", .Width = "2000", .Height = "1000", .Normal = "tall.bmp", .Hover = "tall.bmp"},
                              {.Kind = "scrollbar", .X = "0", .Width = "2000", .Height = "1000", .Normal = "tall.bmp", .Hover = "tall.bmp"}}}})}},
       {{"menus.dat", 2, Wn, "the widgets of this menu copy 10.1 megapixels per frame, more than 10"}},
       [] { WriteBmp24("tall.bmp", 60, 1000, 0x808080u); }},
  };
}

// The images that the defaults of W and M and many rows refer to by name. Check writes them first
// into every scratch folder, so a row may replace one through its Files. The sizes matter to the
// expected messages and the colours do not.
void WriteImages() {
  WriteBmp24("bg.bmp", 64, 48, 0x101010u);
  // Two frames of the default widget, 12 by 4 each. A widget given a Width of 56 finds this strip
  // narrower than itself, which is the row about a strip without a single whole frame.
  WriteBmp24("n.bmp", 24, 4, 0x00FF00u);
  // One column more than two frames of 12, to get the message about the column left over.
  WriteBmp24("odd.bmp", 25, 4, 0x00FF00u);
  // Caps and thumb take 40 of the 60 columns of a scrollbar sheet, which leaves a track tile of
  // 20. It is also a multiple of 12, so it can serve as a strip for the default Width.
  WriteBmp24("bar.bmp", 60, 4, 0x808080u);
  // Exactly one column short: caps and thumb use up all 40, and the track tile needs at least one
  // more, which makes the 41 of the message.
  WriteBmp24("narrow.bmp", 40, 4, 0x808080u);
  WriteBmp24("on.bmp", 3, 3, 0xFFFFFFu);
  WriteBmp24("off.bmp", 3, 3, 0x000000u);
  // The file exists but is no bitmap, so it gives 'Bitmap image is not valid', where a missing
  // file such as gone.bmp gives 'Cannot open file'.
  WriteFile("bad.bmp", "this is not a bitmap");
}

// The check has no folder argument and finds the set through state that belongs to the whole
// process: the executable's directory and the shared model. The fixture puts that state back
// around each test, and Check renews it for each set, because one test runs many sets.
class CheckTest : public ::testing::Test {
protected:
  // The reset keeps whatever an earlier test left in the shared model out of this one. The
  // directory is saved here, before any call of Check can change it.
  void SetUp() override {
    ResetSharedState();
    savedExeDir_ = ExeDir();
  }
  // By now the executable's directory points at a scratch folder that no longer exists. Without
  // this, a later test in the same process would look for its files there.
  void TearDown() override {
    SetExeDir(savedExeDir_);
    ResetSharedState();
  }

  // Checks a set written into a fresh folder that stands for the
  // executable's directory, as `menushell --check FOLDER` has it.
  std::vector<TDiagnostic> Check(const TCheckCase& c) {
    // The files below are written by relative names, so they depend on this object having made its
    // folder the current one. It has to live until CheckMenuSet has returned, which it does as a
    // local variable: the result is built before the folder goes away.
    TTempDir dir;
    WriteImages();
    // Written after the standard images, so a row's own file of the same name wins. Nothing here
    // creates the data folder, so WriteFile has to make the folders in a name itself.
    for (const auto& [name, bytes] : c.Files) WriteFile(name, bytes);
    if (c.Setup) c.Setup();
    // SetUp runs once per test, but a test calls Check for one row after another. Without this
    // reset, a row could see the menus or settings of the row before it.
    ResetSharedState();
    // CheckMenuSet takes no path, so this is how it learns where the menu set lies.
    SetExeDir(dir.Path());
    return CheckMenuSet(probe_);
  }

  // It stands in for the real audio and font libraries, so the results do not depend on what the
  // machine has installed. GoogleTest builds a new fixture object for each test, so its counters
  // start afresh there, but they add up over several calls of Check in one test.
  TFakeMediaProbe probe_;
  std::string savedExeDir_;
};

// The table is built once for this loop and lives until the loop ends. A new kind of diagnostic
// needs only a new row in Cases, not a test of its own.
TEST_F(CheckTest, EveryKindOfProblemAtItsPlace) {
  for (const TCheckCase& c : Cases()) {
    // All rows fail at the same EXPECT_EQ, so the row's name in the trace is what tells them
    // apart.
    SCOPED_TRACE(c.Name);
#ifdef _WIN32
    // A Windows folder cannot hold two names that differ only in case.
    if (std::string(c.Name) == "names that differ only in case" ||
        std::string(c.Name) == "folders that differ only in case")
      continue;
#endif
    // An EXPECT and not an ASSERT, so that one failing row does not hide the rows after it. On a
    // mismatch GoogleTest prints both lists through PrintTo, in the form the program itself shows
    // them.
    EXPECT_EQ(Check(c), c.Expected);
  }
}

// Every config.cfg mistake at its line, with what a run makes of it.
TEST_F(CheckTest, ConfigMistakesAtTheirLines) {
  // The mistakes come from a shared table, which holds the text of a config.cfg together with the
  // lines and messages to be said about it. A new mistake is added there and needs no change here.
  for (const TConfigMistake& m : ConfigMistakes()) {
    SCOPED_TRACE(m.Name);
    // Not const, because Expected is left empty here and filled from the table below. The script
    // is the same for each mistake. WriteImages makes no back.bmp, so the Setup of this case adds
    // it.
    TCheckCase c{m.Name,
                 {{"config.cfg", m.Config}, {"menus.dat", kMistakeScript}},
                 {},
                 [] { WriteBmp24("back.bmp", 64, 48, 0x101010u); }};
    // Each entry becomes a warning on config.cfg, in the order of the table. The comparison covers
    // the whole list, so a mistake that turned into an error, or a complaint about the script,
    // would fail the test.
    for (const auto& [line, text] : m.Said) c.Expected.push_back({"config.cfg", line, TSeverity::Warning, text});
    EXPECT_EQ(Check(c), c.Expected);
  }
}

TEST_F(CheckTest, EachMusicFileAndFaceIsProbedOnce) {
  // The same music file is named on entry and by a button, and the same missing face by two
  // captions. The file a.bad has to exist, even if empty, because a missing file is reported as
  // such and not as one that cannot be played. Name and Expected stay empty, since this test looks
  // at counts and not at the texts.
  const TCheckCase c{
      "",
      {{"menus.dat", Script({{.Enter = "PlayMusic:a.bad",
                              .Widgets = {{.Kind = "button", .Command = "PlayMusic:a.bad"}}}})},
       {"data/MainMenu.mn", Texts({{.Face = "NoSuchFace"}, {.Face = "NoSuchFace"}})},
       {"a.bad", ""}},
      {}};
  const std::vector<TDiagnostic> found = Check(c);
  // Two warnings for the music, at the entry command and at the button, and two for the face, one
  // per caption. An answer that is remembered must still be reported at each place that needs it.
  EXPECT_EQ(found.size(), 4u);
  // One question for two uses. Checking the count together with the four diagnostics above shows
  // that the second answer is reused and its warning is not dropped.
  EXPECT_EQ(probe_.musicAsked, 1);
  EXPECT_EQ(probe_.facesAsked, 1);
  // Each caption is asked about once, though a button draws two images.
  EXPECT_EQ(probe_.captionsAsked, 2);
}

// What --watch builds on: a load into a set of its own leaves the running
// model as it is, whether it reports to a sink or throws.
TEST_F(CheckTest, LoadingASetLeavesTheRunningModelAlone) {
  // This test calls LoadMenuSet directly and not through Check, so it needs its own scratch folder
  // and images. The file names are again relative to that folder.
  TTempDir dir;
  WriteImages();
  Menus.emplace_back().Name = "Running";
  MainMenuIndex = CurrentMenu = 0;

  // MainMenu comes second on purpose: the expected main index of 1 shows that the main menu is
  // found by its name and not taken to be the first.
  WriteFile("menus.dat", Script({{.Name = "A"}, {.Name = "MainMenu", .Widgets = {{}}}}));
  TMenuSet set;
  TDiagnosticList found;
  // With a list to report to, problems are collected there. Without one, as further down, the
  // first problem is thrown. The test covers both ways because they leave the function
  // differently.
  LoadMenuSet(set, &found);
  EXPECT_TRUE(found.Items.empty());
  // Asserted, because the lines below index into these vectors and would read past the end if the
  // load had given fewer menus.
  ASSERT_EQ(set.Menus.size(), 2u);
  EXPECT_EQ(set.MainMenuIndex, 1);
  ASSERT_EQ(set.Sources.size(), 2u);
  ASSERT_EQ(set.Sources[1].Widgets.size(), 1u);
  EXPECT_EQ(set.Sources[1].Widgets[0].NormalLine, 19);

  WriteFile("menus.dat", JoinLines({"1", "MainMenu", "gone.bmp"}));
  try {
    LoadMenuSet(set);
    ADD_FAILURE() << "the load did not fail";
  } catch (const ELocatedError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file gone.bmp");
    // The exception carries the file and the line as fields of their own, and its text has
    // neither. Whoever catches it can build the same kind of diagnostic that the list would have
    // received.
    EXPECT_EQ(e.File, "menus.dat");
    EXPECT_EQ(e.Line, 3);
  }
  // Both loads, the one that succeeded and the one that threw, must have left the one menu made
  // above. The size is asserted first because the next line reads element 0.
  ASSERT_EQ(Menus.size(), 1u);
  EXPECT_EQ(Menus[0].Name, "Running");
}

// The form is file, line, severity and message, separated by colons, which editors and other tools
// can parse. The check tests above compare the fields, so the text form is tested only here.
TEST(DiagnosticTest, FormatsAsCompilersDo) {
  EXPECT_EQ(FormatDiagnostic({"menus.dat", 37, TSeverity::Error, "'abc' is not a valid integer value"}),
            "menus.dat:37: error: 'abc' is not a valid integer value");
  EXPECT_EQ(FormatDiagnostic({"menus.dat", 0, TSeverity::Error, "File not found"}),
            "menus.dat: error: File not found");
  // A line break in the data's text stays on one line.
  EXPECT_EQ(FormatDiagnostic({"data/Options.mn", 12, TSeverity::Warning, "no menu is named '\xC3\x89t\xC3\xA9\r\nx'"}),
            "data/Options.mn:12: warning: no menu is named '\xC3\x89t\xC3\xA9  x'");
  // An empty name is shown, and why it is empty.
  EXPECT_EQ(FormatDiagnostic({"menus.dat", 3, TSeverity::Error, "Cannot open file "}),
            "menus.dat:3: error: Cannot open file '': the line is empty");
}

}  // namespace
