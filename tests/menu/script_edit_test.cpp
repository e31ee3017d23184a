// Editing menu files in place: a file read and written unchanged is the same
// bytes; each change rewrites exactly its own bytes, and what it writes loads
// through the real loaders into the model the change describes; a file or a
// change a start refuses is an error, and nothing is written.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/errors.h"
#include "engine/config.h"
#include "menu/diagnostics.h"
#include "menu/line_reader.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "menu/script_edit.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/shared_state.h"

// Records name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using F = TMenuField;
using K = TMenuFileKind;

// Marks a file as UTF-8. The cases below depend on it: the same accented letter goes out as one
// Windows-1252 byte in a file without a mark, and Greek captions need a file that has one.
const std::string kBom = "\xEF\xBB\xBF";

// Opens in binary mode so that CR LF comes back as two bytes on every platform. A file that cannot
// be opened gives an empty string rather than an error, so a caller that could be misled by that
// has to check for it.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Line edits of an expected file, written against the lines of the fixture.
struct TLinesEdit {
  // Starts as a copy of the fixture's lines, with indices from 0. Each call works on the lines as
  // the calls before it left them, so an Insert or Erase shifts every later index. That is why the
  // cases call Set first, while the fixture's own numbers still hold.
  TLines Lines;
  // An index past the end throws through at(), so a wrong number in a case cannot silently write
  // elsewhere. The reference returned lets calls be chained on a temporary; reading Lines at the
  // end of the chain copies them out before that temporary dies.
  TLinesEdit& Set(size_t i, const std::string& text) {
    Lines.at(i) = text;
    return *this;
  }
  // Puts the new lines before line `at`; `at` equal to the number of lines appends. `more` must
  // not be this object's own Lines, since a vector cannot insert a range of itself. Slice returns
  // a copy, so its result can be passed.
  TLinesEdit& Insert(size_t at, const TLines& more) {
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
    return *this;
  }
  // Both ends are included, unlike an iterator range, hence the + 1: Erase(7, 17) removes the
  // eleven lines of the button, and Erase(17, 17) removes one.
  TLinesEdit& Erase(size_t first, size_t last) {
    Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(first),
                Lines.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    return *this;
  }
};

// Two menus: MainMenu with a button (lines 7-17) and a picture whose X line
// has text after its number (lines 18-27), then Options without widgets
// (lines 28-33).
TLines ScriptFixture() {
  return ScriptLines({
      {"MainMenu", "bg.bmp", "", "", "", {
           {"button", "10", "20", "30", "4", "n.bmp", "h.bmp", "1", "Options", "0", "49"},
           {"picture", "5 left edge", "6", "12", "4", "n.bmp", "n.bmp", "2", "", "0"},
       }},
      {"Options", "bg.bmp", "on.bmp", "off.bmp", "PlayMusic:a.ogg"},
  });
}

// The widget lines of the fixture, for changes that move them.
TLines Slice(const TLines& lines, size_t first, size_t last) {
  // Includes `last`, as TLinesEdit::Erase does, so the same pair of numbers copies a widget and
  // removes it. No bounds are checked here: both must lie within `lines`.
  return {lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin() + static_cast<std::ptrdiff_t>(last) + 1};
}

// Reads the global Menus, so it only makes sense after a load. A menu or widget that is not there
// throws through at(), which fails the test instead of reading past the end.
const TMenuWidget& W(int32_t menu, int32_t widget) {
  return Menus.at(static_cast<size_t>(menu)).Widgets.at(static_cast<size_t>(widget));
}

// Change is applied to the editor, Expected builds the file it should produce, and Loaded checks
// Menus once that file has been loaded. Loaded returns void, as ASSERT_* needs; a failed ASSERT
// leaves only that function, and the loop goes on with the next case.
struct TScriptCase {
  const char* Name;
  std::function<void(TMenuFileEdit&)> Change;
  std::function<TLines(TLines)> Expected;  // from the fixture's lines
  std::function<void()> Loaded;            // the model the change describes
};

// The last value is the hotkey. A picture has no line for it, so the expected text of this widget
// ends with the tag, "7", and has ten lines.
const TScriptWidgetValues kNewPicture{"picture", 1, 2, 30, 4, "n.bmp", "h.bmp", 3, "", 7, 0};

std::vector<TScriptCase> ScriptCases() {
  return {
      {"move a widget", [](TMenuFileEdit& e) { e.SetNumber(F::X, 0, 0, 15); e.SetNumber(F::Y, 0, 0, -25); },
       [](TLines l) { return TLinesEdit{l}.Set(8, "15").Set(9, "-25").Lines; },
       [] { EXPECT_EQ(W(0, 0).X, 15); EXPECT_EQ(W(0, 0).Y, -25); EXPECT_EQ(W(0, 1).X, 5); }},
      {"resize a widget", [](TMenuFileEdit& e) { e.SetNumber(F::Width, 0, 1, 24); e.SetNumber(F::Height, 0, 1, 3); },
       [](TLines l) { return TLinesEdit{l}.Set(21, "24").Set(22, "3").Lines; },
       [] { EXPECT_EQ(W(0, 1).Width, 24); EXPECT_EQ(W(0, 1).Height, 3); }},
      {"a number with text after it", [](TMenuFileEdit& e) { e.SetNumber(F::X, 0, 1, 123); },
       [](TLines l) { return TLinesEdit{l}.Set(19, "123 left edge").Lines; },
       [] { EXPECT_EQ(W(0, 1).X, 123); }},
      {"tag, hotkey and command", [](TMenuFileEdit& e) {
         // Hotkeys are written as character codes in decimal: 50 is loaded as '2'. The three lines
         // are set out of file order, which must not matter to the result.
         e.SetNumber(F::Tag, 0, 0, 2); e.SetNumber(F::HotKey, 0, 0, 50); e.SetText(F::Command, 0, 0, "Exit"); },
       [](TLines l) { return TLinesEdit{l}.Set(16, "2").Set(17, "50").Set(15, "Exit").Lines; },
       [] { EXPECT_EQ(W(0, 0).Tag, 2); EXPECT_EQ(W(0, 0).HotKey, '2'); EXPECT_EQ(W(0, 0).Command, "Exit"); }},
      {"append a widget", [](TMenuFileEdit& e) { e.AddScriptWidget(0, 2, kNewPicture); },
       [](TLines l) { return TLinesEdit{l}.Set(6, "3").Insert(28, {"picture", "1", "2", "30", "4", "n.bmp", "h.bmp", "3", "", "7"}).Lines; },
       [] { ASSERT_EQ(Menus[0].Widgets.size(), 3u); EXPECT_EQ(W(0, 2).Tag, 7); EXPECT_EQ(Menus[1].Name, "Options"); }},
      {"insert a button first", [](TMenuFileEdit& e) {
         e.AddScriptWidget(0, 0, {"button", 1, 2, 30, 4, "n.bmp", "h.bmp", 1, "Exit", 0, 27}); },
       [](TLines l) { return TLinesEdit{l}.Set(6, "3").Insert(7, {"button", "1", "2", "30", "4", "n.bmp", "h.bmp", "1", "Exit", "0", "27"}).Lines; },
       [] { ASSERT_EQ(Menus[0].Widgets.size(), 3u); EXPECT_EQ(W(0, 0).HotKey, 27); EXPECT_EQ(W(0, 1).Command, "Options"); }},
      {"add a widget to the last menu", [](TMenuFileEdit& e) { e.AddScriptWidget(1, 0, kNewPicture); },
       [](TLines l) { return TLinesEdit{l}.Set(33, "1").Insert(34, {"picture", "1", "2", "30", "4", "n.bmp", "h.bmp", "3", "", "7"}).Lines; },
       [] { ASSERT_EQ(Menus[1].Widgets.size(), 1u); EXPECT_EQ(W(1, 0).X, 1); }},
      {"delete a widget", [](TMenuFileEdit& e) { e.DeleteWidget(0, 0); },
       [](TLines l) { return TLinesEdit{l}.Set(6, "1").Erase(7, 17).Lines; },
       [] { ASSERT_EQ(Menus[0].Widgets.size(), 1u); EXPECT_EQ(W(0, 0).Kind, TWidgetKind::Picture); }},
      {"move a widget later", [](TMenuFileEdit& e) { e.MoveWidget(0, 0, 1); },
       [](TLines l) { TLines w0 = Slice(l, 7, 17); return TLinesEdit{l}.Erase(7, 17).Insert(17, w0).Lines; },
       [] { EXPECT_EQ(W(0, 0).Kind, TWidgetKind::Picture); EXPECT_EQ(W(0, 1).HotKey, '1'); }},
      {"move a widget earlier", [](TMenuFileEdit& e) { e.MoveWidget(0, 1, 0); },
       [](TLines l) { TLines w1 = Slice(l, 18, 27); return TLinesEdit{l}.Erase(18, 27).Insert(7, w1).Lines; },
       [] { EXPECT_EQ(W(0, 0).Kind, TWidgetKind::Picture); EXPECT_EQ(W(0, 0).X, 5); EXPECT_EQ(W(0, 1).Kind, TWidgetKind::Button); }},
      {"duplicate a widget", [](TMenuFileEdit& e) { e.DuplicateWidget(0, 0); },
       [](TLines l) { return TLinesEdit{l}.Set(6, "3").Insert(18, Slice(l, 7, 17)).Lines; },
       [] { ASSERT_EQ(Menus[0].Widgets.size(), 3u); EXPECT_EQ(W(0, 1).Command, "Options"); EXPECT_EQ(W(0, 2).X, 5); }},
      {"rename a menu", [](TMenuFileEdit& e) { e.RenameMenu(1, "Settings"); },
       [](TLines l) { return TLinesEdit{l}.Set(28, "Settings").Lines; },
       [] { EXPECT_EQ(Menus[1].Name, "Settings"); }},
      {"add a menu", [](TMenuFileEdit& e) { e.AddMenu({"Credits", "bg.bmp", "", "", "WaitAndGoToNext:1"}); },
       [](TLines l) { return TLinesEdit{l}.Set(0, "3").Insert(34, {"Credits", "bg.bmp", "", "", "WaitAndGoToNext:1", "0"}).Lines; },
       [] { ASSERT_EQ(Menus.size(), 3u); EXPECT_EQ(Menus[2].EnterCommand, "WaitAndGoToNext:1"); }},
      {"a button made a picture loses its hotkey line", [](TMenuFileEdit& e) { e.SetText(F::Kind, 0, 0, "picture"); },
       [](TLines l) { return TLinesEdit{l}.Set(7, "picture").Erase(17, 17).Lines; },
       [] { EXPECT_EQ(W(0, 0).Kind, TWidgetKind::Picture); EXPECT_EQ(W(0, 1).X, 5); }},
      {"a picture made a button gains one", [](TMenuFileEdit& e) { e.SetText(F::Kind, 0, 1, "button"); },
       [](TLines l) { return TLinesEdit{l}.Set(18, "button").Insert(28, {"0"}).Lines; },
       [] { EXPECT_EQ(W(0, 1).Kind, TWidgetKind::Button); EXPECT_EQ(W(0, 1).HotKey, 0); EXPECT_EQ(Menus[1].Name, "Options"); }},
  };
}

class ScriptEditTest : public ::testing::TestWithParam<std::string> {
protected:
  // The loader is given bytes, but the menus in them name bitmaps, so these must exist under the
  // names used in ScriptFixture and kNewPicture before LoadMenusFromBytes runs.
  void SetUp() override {
    ResetSharedState();
    WriteBmp24("bg.bmp", 8, 6, 0x101010);
    WriteBmp24("n.bmp", 60, 4, 0x00FF00);
    WriteBmp24("h.bmp", 60, 4, 0x0000FF);
    WriteBmp24("on.bmp", 3, 3, 0xFFFFFF);
    WriteBmp24("off.bmp", 3, 3, 0x000000);
  }
  // Menus is global and outlives the test, so a loaded model would otherwise be seen by whichever
  // test runs next.
  void TearDown() override { ResetSharedState(); }

  // As a member it is constructed before SetUp writes the bitmaps and destroyed after TearDown has
  // reset the shared state.
  TTempDir dir_;
};

// Every change, on a file of CR LF lines and on one of LF lines: the new
// lines take the file's own end.
TEST_P(ScriptEditTest, EachChangeRewritesItsOwnLines) {
  const std::string end = GetParam();
  for (const TScriptCase& c : ScriptCases()) {
    SCOPED_TRACE(c.Name);
    // Each case gets a new editor on the untouched fixture, so the line numbers in Expected never
    // depend on an earlier case.
    TMenuFileEdit edit(K::Script, JoinLines(ScriptFixture(), end));
    c.Change(edit);
    // The whole file is compared, not just the changed lines, so a stray change anywhere else
    // fails too.
    EXPECT_EQ(edit.Bytes(), JoinLines(c.Expected(ScriptFixture()), end));
    // SetUp runs once for each line end, not for each case, so the model of the previous case has
    // to be cleared here before the next load.
    ResetSharedState();
    LoadMenusFromBytes(edit.Bytes());
    c.Loaded();
  }
}

// Test names may hold only letters, digits and underscores, so the line ends themselves cannot
// serve as the suffix.
INSTANTIATE_TEST_SUITE_P(LineEnds, ScriptEditTest, ::testing::Values("\r\n", "\n"),
                         [](const auto& param) { return param.param == "\n" ? "Lf" : "CrLf"; });

TEST(ScriptEdit, FieldsArePlacedAtTheLinesTheLoaderReadsThem) {
  // Blank lines before number lines are skipped, so they shift the places.
  const std::string bytes = "\r\n1\r\nMain\r\nbg.bmp\r\n\r\n\r\nGo\r\n\r\n\r\n1\r\nbutton\r\n 10 px\r\n\r\n20\r\n"
                            "30\r\n4\r\nn.bmp\r\nh.bmp\r\n1\r\nExit\r\n0\r\n49";
  const TMenuFileEdit edit(K::Script, bytes);
  struct TWant { F Field; int32_t Menu, Widget, Line; const char* Text; };
  // Place counts lines from 1, unlike TLinesEdit. A -1 means that the field belongs to no widget,
  // or to no menu at all. For X the text is only "10", although the line is " 10 px": the blank
  // before the number and the words after it are not part of the value.
  for (const TWant& w : std::vector<TWant>{{F::MenuCount, -1, -1, 2, "1"}, {F::Name, 0, -1, 3, "Main"},
                                           {F::CheckOn, 0, -1, 5, ""}, {F::EnterCommand, 0, -1, 7, "Go"},
                                           {F::WidgetCount, 0, -1, 10, "1"}, {F::Kind, 0, 0, 11, "button"},
                                           {F::X, 0, 0, 12, "10"}, {F::Y, 0, 0, 14, "20"},
                                           {F::Hover, 0, 0, 18, "h.bmp"}, {F::HotKey, 0, 0, 22, "49"}}) {
    SCOPED_TRACE(static_cast<int>(w.Field));
    const TFieldPlace place = edit.Place(w.Field, w.Menu, w.Widget);
    EXPECT_EQ(place.Line, w.Line);
    EXPECT_EQ(place.Text, w.Text);
  }
}

// Files as editors leave them: what is not changed stays as it was.
TEST(ScriptEdit, KeepsWhatSurroundsTheChange) {
  struct TCase {
    const char* Name;
    std::string Before;
    std::function<void(TMenuFileEdit&)> Change;
    std::string After;
  };
  // Has no line end after its last line, so that a case can put one there or let the file stop at
  // it.
  const std::string widget = "picture\r\n1\r\n2\r\n30\r\n4\r\nn.bmp\r\nn.bmp\r\n1\r\n\r\n0";
  // A new menu goes in before "never read", not at the end of the file: with the count raised to
  // 2, the loader would otherwise take "never read" as the second menu's name. In the duplicate
  // case the last line must get its line end first, or the copy's "picture" would run on from the
  // "0". An empty script has no count line, so AddMenu writes one.
  const std::vector<TCase> cases = {
      {"a Ctrl-Z and what follows it", "1\r\nM\r\nbg.bmp\r\n\r\n\r\n\r\n1\r\n" + widget + "\r\n\x1A junk",
       [](TMenuFileEdit& e) { e.SetNumber(F::X, 0, 0, 9); },
       "1\r\nM\r\nbg.bmp\r\n\r\n\r\n\r\n1\r\npicture\r\n9\r\n2\r\n30\r\n4\r\nn.bmp\r\nn.bmp\r\n1\r\n\r\n0\r\n\x1A junk"},
      {"no line end at the end: an appended widget gives it one", "1\r\nM\r\nbg.bmp\r\n\r\n\r\n\r\n1\r\n" + widget,
       [](TMenuFileEdit& e) { e.DuplicateWidget(0, 0); },
       "1\r\nM\r\nbg.bmp\r\n\r\n\r\n\r\n2\r\n" + widget + "\r\n" + widget + "\r\n"},
      {"a lone LF among CR LF stays; new lines take CR LF", "1\nM\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\n",
       [](TMenuFileEdit& e) { e.AddScriptWidget(0, 0, {"picture", 1, 2, 30, 4, "n.bmp", "n.bmp", 1, "", 0, 0}); },
       "1\nM\r\nbg.bmp\r\n\r\n\r\n\r\n1\r\n" + widget + "\r\n"},
      {"upper case and blanks of a name", "1\r\nMain Menu \r\nBG.BMP\r\n\r\n\r\n\r\n0\r\n",
       [](TMenuFileEdit& e) { e.SetText(F::EnterCommand, 0, -1, "MusicPlay"); },
       "1\r\nMain Menu \r\nBG.BMP\r\n\r\n\r\nMusicPlay\r\n0\r\n"},
      {"lines after the last menu counted", "1\r\nM\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\nnever read\r\n",
       [](TMenuFileEdit& e) { e.AddMenu({"N", "bg.bmp", "", "", ""}); },
       "2\r\nM\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\nN\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\nnever read\r\n"},
      {"a Windows-1252 name", "1\r\nMen\xFC\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\n",
       [](TMenuFileEdit& e) { e.RenameMenu(0, "Caf\u00E9"); },
       "1\r\nCaf\xE9\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\n"},
      {"an empty script", "", [](TMenuFileEdit& e) { e.AddMenu({"M", "bg.bmp", "", "", ""}); },
       "1\r\nM\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only bytes are compared here and nothing is loaded, so the bitmaps named need not exist.
    TMenuFileEdit edit(K::Script, c.Before);
    c.Change(edit);
    EXPECT_EQ(edit.Bytes(), c.After);
  }
}

// A text-widget file: a button with a hotkey and a picture.
std::vector<TCaptionRecord> CaptionFixture() {
  // Each record is followed by a closing line. The button therefore takes 13 lines, with its
  // hotkey (80, the code of 'P') at 11 and the closing line at 12; the picture, without a hotkey,
  // takes 12. Greek letters are not in Windows-1252, so this fixture needs a Unicode file.
  return {
      {"button", "4", "3", "20", "10", "Transparent", "Arial", "12", "clWhite", "Play|now", "Game", "80"},
      {"picture", "1", "2", "3", "4", "clNavy", "Arial", "10", "clRed", "\u03A9\u03BC\u03AD\u03B3\u03B1", ""},
  };
}

struct TCaptionCase {
  const char* Name;
  std::function<void(TMenuFileEdit&)> Change;
  std::function<TLines(TLines)> Expected;  // from the fixture's lines (button 0-12, picture 13-24)
  std::function<void()> Loaded;
};

// A text-widget file describes the widgets of one menu, and the tests load it into menu 0. Like W,
// it throws when the widget is not there.
const TMenuWidget& T(size_t i) { return Menus.at(0).Widgets.at(i); }

std::vector<TCaptionCase> CaptionCases() {
  return {
      {"a changed caption", [](TMenuFileEdit& e) { e.SetText(F::Caption, 0, 0, "\u0391\u03C1\u03C7\u03AE|\u03C4\u03CE\u03C1\u03B1"); },
       [](TLines l) { return TLinesEdit{l}.Set(9, "\u0391\u03C1\u03C7\u03AE|\u03C4\u03CE\u03C1\u03B1").Lines; },
       [] { EXPECT_EQ(T(0).Caption, "\u0391\u03C1\u03C7\u03AE|\u03C4\u03CE\u03C1\u03B1"); }},
      {"move and resize", [](TMenuFileEdit& e) { e.SetNumber(F::X, 0, 1, 7); e.SetNumber(F::Width, 0, 1, 30); e.SetNumber(F::FontSize, 0, 1, 9); },
       [](TLines l) { return TLinesEdit{l}.Set(14, "7").Set(16, "30").Set(20, "9").Lines; },
       [] { EXPECT_EQ(T(1).X, 7); EXPECT_EQ(T(1).Width, 30); EXPECT_EQ(T(1).Normal->Width, 30); }},
      {"font, colours and backdrop", [](TMenuFileEdit& e) {
         e.SetText(F::Font, 0, 0, "DejaVu Sans"); e.SetText(F::FontColour, 0, 0, "clYellow"); e.SetText(F::Backdrop, 0, 1, "Transparent"); },
       [](TLines l) { return TLinesEdit{l}.Set(6, "DejaVu Sans").Set(8, "clYellow").Set(18, "Transparent").Lines; },
       [] { EXPECT_EQ(Menus[0].Widgets.size(), 2u); }},
      {"add a widget at the end", [](TMenuFileEdit& e) { e.AddTextWidget(2, {"checkbox", 5, 6, 20, 8, "clBlack", "Arial", 8, "clLime", "Sound", "SetMyTag:1"}); },
       [](TLines l) { return TLinesEdit{l}.Insert(25, {"checkbox", "5", "6", "20", "8", "clBlack", "Arial", "8", "clLime", "Sound", "SetMyTag:1", ""}).Lines; },
       [] { ASSERT_EQ(Menus[0].Widgets.size(), 3u); EXPECT_EQ(T(2).Kind, TWidgetKind::Checkbox); EXPECT_EQ(T(2).Command, "SetMyTag:1"); }},
      {"insert a button first", [](TMenuFileEdit& e) { e.AddTextWidget(0, {"button", 5, 6, 20, 8, "clBlack", "Arial", 8, "clLime", "Quit", "Exit", 113}); },
       [](TLines l) { return TLinesEdit{l}.Insert(0, {"button", "5", "6", "20", "8", "clBlack", "Arial", "8", "clLime", "Quit", "Exit", "113", ""}).Lines; },
       [] { ASSERT_EQ(Menus[0].Widgets.size(), 3u); EXPECT_EQ(T(0).HotKey, 'q'); EXPECT_EQ(T(1).HotKey, 'P'); }},
      {"delete a widget", [](TMenuFileEdit& e) { e.DeleteWidget(0, 0); },
       [](TLines l) { return TLinesEdit{l}.Erase(0, 12).Lines; },
       [] { ASSERT_EQ(Menus[0].Widgets.size(), 1u); EXPECT_EQ(T(0).Kind, TWidgetKind::Picture); }},
      {"move a widget earlier", [](TMenuFileEdit& e) { e.MoveWidget(0, 1, 0); },
       [](TLines l) { TLines p = Slice(l, 13, 24); return TLinesEdit{l}.Erase(13, 24).Insert(0, p).Lines; },
       [] { EXPECT_EQ(T(0).Kind, TWidgetKind::Picture); EXPECT_EQ(T(1).HotKey, 'P'); }},
      {"a picture made a button gains a hotkey line before its closing line",
       [](TMenuFileEdit& e) { e.SetText(F::Kind, 0, 1, "button"); },
       [](TLines l) { return TLinesEdit{l}.Set(13, "button").Insert(24, {"0"}).Lines; },
       [] { EXPECT_EQ(T(1).Kind, TWidgetKind::Button); EXPECT_EQ(T(1).HotKey, 0); EXPECT_EQ(T(1).Command, ""); }},
      {"a button made a checkbox loses it", [](TMenuFileEdit& e) { e.SetText(F::Kind, 0, 0, "checkbox"); },
       [](TLines l) { return TLinesEdit{l}.Set(0, "checkbox").Erase(11, 11).Lines; },
       [] { EXPECT_EQ(T(0).Kind, TWidgetKind::Checkbox); EXPECT_EQ(T(0).HotKey, 0); EXPECT_EQ(T(1).Kind, TWidgetKind::Picture); }},
      {"duplicate a widget", [](TMenuFileEdit& e) { e.DuplicateWidget(0, 0); },
       [](TLines l) { return TLinesEdit{l}.Insert(13, Slice(l, 0, 12)).Lines; },
       [] { ASSERT_EQ(Menus[0].Widgets.size(), 3u); EXPECT_EQ(T(1).Caption, "Play|now"); EXPECT_EQ(T(2).Kind, TWidgetKind::Picture); }},
  };
}

// Every change on the UTF-8 file with its byte-order mark, with CR LF and
// with LF lines; the result loads as a start loads it.
TEST(TextWidgetEdit, EachChangeRewritesItsOwnLines) {
  TTempDir dir;
  for (const std::string end : {"\r\n", "\n"}) {
    for (const TCaptionCase& c : CaptionCases()) {
      SCOPED_TRACE(std::string(c.Name) + (end == "\n" ? ", LF" : ", CR LF"));
      TMenuFileEdit edit(K::TextWidgets, kBom + CaptionFileText(CaptionFixture(), end));
      c.Change(edit);
      TLines lines;
      // Flattens the records into one list of lines, closing lines included, because the numbers
      // in CaptionCases count from the start of the file and not of each record.
      for (const TCaptionRecord& r : CaptionFixture()) {
        const TLines more = CaptionLines(r);
        lines.insert(lines.end(), more.begin(), more.end());
      }
      EXPECT_EQ(edit.Bytes(), kBom + JoinLines(c.Expected(lines), end));
      ResetSharedState();
      // The file holds widgets but no menu, so menu 0 is made here, with a blank 40 by 30
      // background. This has to come after the reset and before the load.
      Menus.resize(1);
      Menus[0].Background = std::make_shared<TBitmap>(40, 30);
      TLineReader reader(edit.Bytes());
      LoadTextWidgetsFrom(reader, 0);
      c.Loaded();
    }
  }
  // A plain TEST has no TearDown, so the model of the last case is cleared by hand.
  ResetSharedState();
}

TEST(TextWidgetEdit, KeepsWhatSurroundsTheChange) {
  // Stops after the caption, the tenth line. Each case adds the command, and a closing line where
  // it wants one.
  const std::string record = "picture\r\n1\r\n2\r\n3\r\n4\r\nclNavy\r\nArial\r\n10\r\nclRed\r\nHi\r\n";
  struct TCase {
    const char* Name;
    std::string Before;
    std::function<void(TMenuFileEdit&)> Change;
    std::string After;
  };
  // The closing line is taken whatever it holds, as "Say: hello" shows. A record that moves away
  // from the end of the file without one must therefore gain one, or the next record's "picture"
  // would be taken for it. Setting a field adds none: in the Ctrl-Z case the command becomes
  // "Exit" and the 0x1A bytes still follow it directly.
  const std::vector<TCase> cases = {
      {"the last record without its closing line gets one before a new record", record + "Cmd",
       [](TMenuFileEdit& e) { e.DuplicateWidget(0, 0); }, record + "Cmd\r\n\r\n" + record + "Cmd\r\n\r\n"},
      {"moved earlier, it takes a closing line along", record + "A\r\n\r\n" + record + "B",
       [](TMenuFileEdit& e) { e.MoveWidget(0, 1, 0); }, record + "B\r\n\r\n" + record + "A\r\n\r\n"},
      {"a closing line's text stays", record + "A\r\nSay: hello\r\n" + record + "B\r\n",
       [](TMenuFileEdit& e) { e.SetNumber(F::Y, 0, 0, 22); },
       "picture\r\n1\r\n22\r\n3\r\n4\r\nclNavy\r\nArial\r\n10\r\nclRed\r\nHi\r\nA\r\nSay: hello\r\n" + record + "B\r\n"},
      {"Windows-1252 caption", record + "\r\n", [](TMenuFileEdit& e) { e.SetText(F::Caption, 0, 0, "Caf\u00E9"); },
       "picture\r\n1\r\n2\r\n3\r\n4\r\nclNavy\r\nArial\r\n10\r\nclRed\r\nCaf\xE9\r\n\r\n"},
      {"UTF-16 stays UTF-16", "\xFF\xFE" + Utf8ToUtf16(record + "\r\n", TUtf16::Le),
       [](TMenuFileEdit& e) { e.SetText(F::Caption, 0, 0, "\u03A9"); },
       "\xFF\xFE" + Utf8ToUtf16("picture\r\n1\r\n2\r\n3\r\n4\r\nclNavy\r\nArial\r\n10\r\nclRed\r\n\u03A9\r\n\r\n", TUtf16::Le)},
      {"a Ctrl-Z ends the file", record + "\r\n\x1A\x1A", [](TMenuFileEdit& e) { e.SetText(F::Command, 0, 0, "Exit"); },
       record + "Exit\r\n\x1A\x1A"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMenuFileEdit edit(K::TextWidgets, c.Before);
    c.Change(edit);
    EXPECT_EQ(edit.Bytes(), c.After);
  }
}

// Files written by the demo generator and by the tests' record writer come
// back byte for byte when nothing is changed.
TEST(MenuFileEdit, EveryDemoFileComesBackUnchanged) {
  const fs::path demo = MENUSHELL_DEMO_DIR;
  std::vector<std::pair<K, fs::path>> files{{K::Script, demo / "menus.dat"}};
  // The order of a directory listing is not defined, so the trace below gives the path of the file
  // that failed.
  for (const auto& entry : fs::directory_iterator(demo / "data")) {
    if (entry.path().extension() == ".mn") files.emplace_back(K::TextWidgets, entry.path());
  }
  // The script is in the list already, so more than one entry means that at least one .mn file was
  // found. Without this the test could pass having checked no text-widget file.
  ASSERT_GT(files.size(), 1u);
  for (const auto& [kind, path] : files) {
    SCOPED_TRACE(path.string());
    const std::string bytes = ReadAll(path);
    // ReadAll gives an empty string for a file it cannot open, and an empty script is accepted by
    // the editor, so the comparison below would pass without having read anything.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(TMenuFileEdit(kind, bytes).Bytes(), bytes);
  }
}

TEST(MenuFileEdit, RecordWriterFilesComeBackUnchanged) {
  const std::vector<std::pair<K, std::string>> files = {
      {K::Script, JoinLines(ScriptFixture())},
      {K::Script, JoinLines(ScriptFixture(), "\n")},
      {K::Script, JoinLines(ScriptFixture(), "\r")},
      {K::Script, JoinLines(ScriptFixture()) + "\x1A"},
      {K::Script, kBom + JoinLines(ScriptFixture())},
      {K::Script, "\xFE\xFF" + Utf8ToUtf16(JoinLines(ScriptFixture()), TUtf16::Be)},
      {K::TextWidgets, kBom + CaptionFileText(CaptionFixture())},
      {K::TextWidgets, "\xFF\xFE" + Utf8ToUtf16(CaptionFileText(CaptionFixture(), "\n"), TUtf16::Le)},
  };
  // Parsing and writing back must keep the byte-order mark, the byte order, the kind of line end,
  // even a lone CR, and a closing Ctrl-Z.
  for (const auto& [kind, bytes] : files) {
    SCOPED_TRACE(bytes.substr(0, 8));
    EXPECT_EQ(TMenuFileEdit(kind, bytes).Bytes(), bytes);
  }
}

// What a start refuses is refused with the loader's words, at the line.
TEST(MenuFileEdit, RefusesAFileAStartRefuses) {
  struct TCase {
    K Kind;
    std::string Bytes;
    std::string Message;
    int32_t Line;
  };
  // Lines count from 1. A widget cut short is reported at its first line, 8, not where the file
  // ends. Byte 0xFF is refused only because the mark makes the file UTF-8. Numbers are stricter in
  // a text-widget file: "12 " fails for its trailing blank, while a script takes "5 left edge". An
  // empty text-widget file is refused too, although an empty script is not.
  const std::vector<TCase> cases = {
      {K::Script, "two\r\n", "Invalid numeric input 'two' for the menu count", 1},
      {K::Script, "1\r\nM\r\nbg.bmp\r\n\r\n\r\n\r\n-1\r\n", "Range check error", 7},
      {K::Script, "1\r\nM\r\nbg.bmp\r\n\r\n\r\n\r\n1\r\nbutton\r\n1\r\n2\r\n", "cut short by the end of the file", 8},
      {K::Script, kBom + "1\r\nM\xFF\r\n", "Invalid UTF-8 text", 2},
      {K::TextWidgets, "picture\r\n12 \r\n", "'12 ' is not a valid integer value for X", 2},
      {K::TextWidgets, "picture\r\n1\r\n2\r\n3\r\n4\r\nclNavy\r\nArial\r\n10\r\nclPink\r\n\r\n\r\n",
       "'clPink' is not a valid integer value for the font colour", 9},
      {K::TextWidgets, "", "'' is not a valid integer value for X", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bytes);
    try {
      // The name passed here is not opened; it only has to come back in the error's File.
      TMenuFileEdit edit(c.Kind, c.Bytes, "menus.dat");
      // Reached only when the constructor accepts the file, which is the failure this test looks
      // for.
      ADD_FAILURE() << "read";
    } catch (const ELocatedError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.Message));
      EXPECT_EQ(e.Line, c.Line);
      EXPECT_EQ(e.File, "menus.dat");
    }
  }
}

// A change that would leave a file a start refuses throws and changes nothing.
TEST(MenuFileEdit, RefusesAChangeAStartWouldRefuse) {
  const std::string script = JoinLines(ScriptFixture());
  const std::string captions = CaptionFileText(CaptionFixture());
  struct TCase {
    const char* Name;
    K Kind;
    std::function<void(TMenuFileEdit&)> Change;
    std::string Message;
  };
  // Counts follow from adding and deleting and cannot be set directly. Names of colours and
  // backdrops are matched by case: "transparent" is refused where "Transparent" is accepted. The
  // target of a move must be an existing widget, so 2 is out of range for a menu of two, although
  // AddScriptWidget takes it as the append position.
  const std::vector<TCase> cases = {
      {"a line end in a text", K::Script, [](TMenuFileEdit& e) { e.SetText(F::Command, 0, 0, "Exit\r\n2"); }, "line end"},
      {"a character Windows-1252 has not", K::Script, [](TMenuFileEdit& e) { e.RenameMenu(0, "\u6F22"); }, "Windows-1252"},
      {"a colour that is none", K::TextWidgets, [](TMenuFileEdit& e) { e.SetText(F::Backdrop, 0, 1, "transparent"); },
       "not a valid integer value for the background"},
      {"a count set by hand", K::Script, [](TMenuFileEdit& e) { e.SetNumber(F::WidgetCount, 0, -1, 5); }, "count"},
      {"a number field set as text", K::Script, [](TMenuFileEdit& e) { e.SetText(F::X, 0, 0, "5"); }, "number"},
      {"a field the file has not", K::Script, [](TMenuFileEdit& e) { e.SetText(F::Caption, 0, 0, "x"); }, "no such field"},
      {"the last text widget", K::TextWidgets, [](TMenuFileEdit& e) { e.DeleteWidget(0, 0); e.DeleteWidget(0, 0); },
       "at least one widget"},
      {"a widget that is not there", K::Script, [](TMenuFileEdit& e) { e.MoveWidget(0, 0, 2); }, "no menu 0, widget 2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string before = c.Kind == K::Script ? script : captions;
    TMenuFileEdit edit(c.Kind, before);
    try {
      c.Change(edit);
      ADD_FAILURE() << "changed";
    } catch (const EError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.Message));
    }
    const std::string now = edit.Bytes();
    // This case makes two changes. The first delete succeeds and stays, and only the second is
    // refused, so the picture's record is left rather than the whole file. The case is found by
    // its name, so the text here and in the table must match.
    if (std::string(c.Name) == "the last text widget") {
      EXPECT_EQ(now, CaptionFileText({CaptionFixture()[1]}));
    } else {
      EXPECT_EQ(now, before);
    }
  }
}

// Writes no bitmaps, unlike ScriptEditTest: these tests compare files and messages and never load
// a model, and reading a script for editing does not need the images it names.
class MenuFileWriteTest : public ::testing::Test {
protected:
  void SetUp() override { ResetSharedState(); }
  void TearDown() override { ResetSharedState(); }
  TTempDir dir_;
};

TEST_F(MenuFileWriteTest, WritesTheChangeKeepingModeAndLinks) {
  WriteFile("real/menus.dat", JoinLines(ScriptFixture()));
#ifndef _WIN32
  // The mode denies all access to others, so a rewrite that left the file with common default
  // permissions would show up in the check below.
  ASSERT_EQ(chmod("real/menus.dat", 0640), 0);
  fs::create_symlink("real/menus.dat", "menus.dat");
  const std::string opened = "menus.dat";
#else
  const std::string opened = "real/menus.dat";  // links and modes are POSIX's
#endif
  // Opened through the link, so the write has to reach the file behind it. Replacing the name
  // "menus.dat" itself would leave real/menus.dat as it was and turn the link into a plain file;
  // the checks on both would catch that.
  TMenuFileOnDisk file = ReadMenuFile(K::Script, opened);
  file.Edit.SetNumber(F::X, 0, 0, 77);
  WriteMenuFile(file);
  EXPECT_EQ(ReadAll("real/menus.dat"), JoinLines(TLinesEdit{ScriptFixture()}.Set(8, "77").Lines));
#ifndef _WIN32
  EXPECT_TRUE(fs::is_symlink("menus.dat"));
  struct stat st{};
  ASSERT_EQ(stat("real/menus.dat", &st), 0);
  // The mask drops the bits for the file's type, which st_mode holds as well.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif
  // A second write after the first is no change made by someone else.
  file.Edit.SetNumber(F::Y, 0, 0, 78);
  // This works only if the first write left `file` knowing what it put on disk; otherwise its own
  // change would be refused as someone else's. The editor also keeps its earlier change, so X
  // stays 77 in the result.
  WriteMenuFile(file);
  EXPECT_EQ(ReadAll("real/menus.dat"), JoinLines(TLinesEdit{ScriptFixture()}.Set(8, "77").Set(9, "78").Lines));
}

TEST_F(MenuFileWriteTest, LeavesAFileChangedOnDiskSinceItWasRead) {
  WriteFile("menus.dat", JoinLines(ScriptFixture()));
  TMenuFileOnDisk file = ReadMenuFile(K::Script, "menus.dat");
  file.Edit.SetNumber(F::X, 0, 0, 77);
  const std::string theirs = JoinLines(ScriptFixture(), "\n");  // same size, other bytes
  WriteFile("menus.dat.new", theirs);
  // Renaming puts a different file under the same name in one step, as programs do that save
  // through a temporary file.
  fs::rename("menus.dat.new", "menus.dat");
  EXPECT_THAT(MessageOf([&] { WriteMenuFile(file); }), HasSubstr("changed on disk since it was read"));
  // The refused write must leave the other version whole, not merged with X = 77 and not cut
  // short.
  EXPECT_EQ(ReadAll("menus.dat"), theirs);
}

TEST_F(MenuFileWriteTest, LeavesAFileItsOwnerMayNotWrite) {
  const std::string bytes = JoinLines(ScriptFixture());
  WriteFile("menus.dat", bytes);
  // The file stays readable, so ReadMenuFile succeeds and the refusal has to come from the write.
  ASSERT_EQ(chmod("menus.dat", 0444), 0);
  TMenuFileOnDisk file = ReadMenuFile(K::Script, "menus.dat");
  file.Edit.SetNumber(F::X, 0, 0, 77);
  EXPECT_THAT(MessageOf([&] { WriteMenuFile(file); }), HasSubstr("Unable to write to menus.dat"));
  EXPECT_EQ(ReadAll("menus.dat"), bytes);
}

TEST_F(MenuFileWriteTest, AFileAStartRefusesIsNeverWritten) {
  const std::string bad = "1\r\nM\r\nbg.bmp\r\n\r\n\r\n\r\nmany\r\n";
  WriteFile("menus.dat", bad);
  // The error comes from reading, so there is never a TMenuFileOnDisk that could be handed to
  // WriteMenuFile.
  EXPECT_THAT(MessageOf([] { ReadMenuFile(K::Script, "menus.dat"); }),
              HasSubstr("Invalid numeric input 'many' for the widget count"));
  EXPECT_EQ(ReadAll("menus.dat"), bad);
  // A file that does not exist is an error too, not an empty script to start from. The whole
  // message is compared, so it must not carry the file's name.
  EXPECT_EQ(MessageOf([] { ReadMenuFile(K::Script, "missing.dat"); }), "File not found");
}

}  // namespace
