// Spoken focus: which words a widget and a place say, when a tick speaks
// them (a new place of the focus or the pointer, never the same place
// twice), and where the words come from in the data files.
#include "menu/spoken_focus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/config.h"
#include "engine/engine.h"
#include "menu/check.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "os/paths.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/recorders.h"

namespace {

TEST(SpokenWordsTest, AWidgetSaysItsLabelElseItsCaption) {
  const struct {
    const char* name;
    const char* kind;
    const char* caption;
    const char* label;
    uint8_t tag;
    const char* words;
  } cases[] = {
      {"a caption", "button", "Play", "", 0, "Play"},
      {"line breaks are blanks, blanks at the ends go", "button", "  New|game ", "", 0, "New game"},
      {"a label wins over the caption", "button", "1", "Start the game", 0, "Start the game"},
      {"an image button with a label", "button", "", "Exit", 0, "Exit"},
      {"a label of blanks does not count", "checkbox", "Hints", "  ", 0, "Hints"},
      {"an image button without one", "button", "", "", 0, ""},
      {"a caption of blanks and bars", "button", " | ", "", 0, ""},
      {"a picture shown", "picture", "Options", "", 0, "Options"},
      {"a picture hidden by its tag", "picture", "Options", "Settings", 1, ""},
      {"a tagged button is still drawn", "button", "Go", "", 1, "Go"},
      {"a widget of no kind is never drawn", "Button", "Play", "Play", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMenuWidget w;
    w.Kind = KindOf(c.kind);
    w.Caption = c.caption;
    w.SpokenLabel = c.label;
    w.Tag = c.tag;
    EXPECT_EQ(WordsOf(w), c.words);
  }
}

class SpokenPlaceTest : public TSeamsTest {
protected:
  //   0 image button (10,10) 100 x 40 with a caption button 1 over it
  //   2 image button (10,60) with a label;  3 image button (10,110) without one
  //   4 picture heading (200,10) with a caption
  void SetUp() override {
    TSeamsTest::SetUp();
    Config.Speak = true;
    CurrentMenu = AddMenu("Main");
    AddWidget(CurrentMenu, "button", 10, 10, 100, 40, "Play");
    AddWidget(CurrentMenu, "button", 20, 15, 80, 30, "Play").Caption = "Play";
    AddWidget(CurrentMenu, "button", 10, 60, 100, 40, "Options").SpokenLabel = "Options";
    AddWidget(CurrentMenu, "button", 10, 110, 100, 40, "Exit");
    AddWidget(CurrentMenu, "picture", 200, 10, 100, 40).Caption = "Welcome";
    RunState = kRunMenu;
    MouseX = MouseY = kPointerAway;
  }
  void Tick() { SpeakChangedPlace(); }
  std::vector<std::string>& Said() { return speech_.calls; }
};

TEST_F(SpokenPlaceTest, EachFocusMoveSaysTheNewPlaceOnce) {
  Tick();
  EXPECT_TRUE(Said().empty());
  MoveFocus(TNavigation::Down);
  Tick();
  Tick();
  MoveFocus(TNavigation::Down);
  Tick();
  MoveFocus(TNavigation::Down);
  Tick();
  // At the last stop Down goes nowhere: the place is the same.
  MoveFocus(TNavigation::Down);
  Tick();
  MoveFocus(TNavigation::Up);
  Tick();
  EXPECT_EQ(Said(), (std::vector<std::string>{"say Play", "say Options", "silence", "say Options"}));
}

TEST_F(SpokenPlaceTest, ThePointerSaysEachWidgetItComesToAndLetsTheLastWordsFinishOverNothing) {
  const struct {
    int32_t x, y;
  } moves[] = {{30, 30}, {31, 31}, {15, 12}, {150, 300}, {250, 20}, {15, 12}, {20, 120}};
  for (const auto& m : moves) {
    MouseX = m.x;
    MouseY = m.y;
    Tick();
  }
  // (30,30) lies on the caption, (15,12) on the image button beside it,
  // which says the caption too, being another widget; (150,300) is no
  // widget.
  EXPECT_EQ(Said(), (std::vector<std::string>{"say Play", "say Play", "say Welcome", "say Play", "silence"}));
}

TEST_F(SpokenPlaceTest, TheFocusWinsOverThePointerAndAnotherMenuIsAnotherPlace) {
  MouseX = 250;
  MouseY = 20;
  Tick();
  MoveFocus(TNavigation::Down);
  Tick();
  // The same widget index in another menu, and the same menu reloaded.
  const int32_t other = AddMenu("Other");
  AddWidget(other, "button", 10, 10, 100, 40).Caption = "Back";
  AddWidget(other, "button", 20, 15, 80, 30).Caption = "Back here";
  CurrentMenu = other;
  Tick();
  ++MenusGeneration;
  Tick();
  EXPECT_EQ(Said(), (std::vector<std::string>{"say Welcome", "say Play", "say Back here", "say Back here"}));
}

TEST_F(SpokenPlaceTest, NothingIsSaidWithoutSpeak) {
  Config.Speak = false;
  MoveFocus(TNavigation::Down);
  Tick();
  MouseX = MouseY = 30;
  FocusedWidget = -1;
  Tick();
  EXPECT_TRUE(Said().empty());
}

// The demo as a start loads it: what each menu says as Down walks it.
TEST_F(SpokenPlaceTest, TheDemoSaysEachButtonAsTheArrowsReachIt) {
  ResetSharedState();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(MENUSHELL_DEMO_DIR);
  LoadMenus();
  std::filesystem::current_path(previous);
  const struct {
    const char* menu;
    std::vector<std::string> words;
  } cases[] = {
      {"MainMenu", {"Start", "Options", "Credits", "Quit"}},
      {"Options", {"Show hints", "Volume", "Visualizer", "Back"}},
      {"Play", {"Back"}},
      {"Credits3", {"Main menu"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    const auto& widgets = Menus[static_cast<size_t>(FindMenu(Menus, c.menu))].Widgets;
    std::vector<std::string> words;
    for (int32_t at = NextFocus(widgets, -1, TNavigation::Down); at >= 0;
         at = NextFocus(widgets, at, TNavigation::Down))
      words.push_back(WordsOfStop(widgets, static_cast<size_t>(at)));
    EXPECT_EQ(words, c.words);
  }
}

// Where the words come from: after "Say:" on a script widget's Tag line, on
// a text widget's closing line, and a text widget's caption. A start
// without speech reads both files as it always has, and a check says
// nothing of a label.
TEST(SpokenLabelSourceTest, TagLinesAndClosingLinesCarryLabels) {
  ResetSharedState();
  TTempDir dir;
  SetExeDir(dir.Path());
  WriteBmp24("bg.bmp", 4, 4, 0u);
  WriteBmp24("n.bmp", 10, 10, 0u);
  const auto widget = [](const std::string& kind, int x, const std::string& tagLine) {
    return TWidgetRecord{kind, std::to_string(x), "0", "10", "10", "n.bmp", "n.bmp", "1", "", tagLine,
                         kind == "button" ? std::optional<std::string>("0") : std::nullopt};
  };
  WriteFile("menus.dat",
            ScriptText({{"MainMenu", "bg.bmp", "", "", "",
                         {widget("button", 0, "0 Say: Start the game "), widget("scrollbar", 20, "128\tSay:Volume"),
                          widget("button", 40, "0   Say:"), widget("button", 60, "0 say: not a label")}}}));
  std::filesystem::create_directory("data");
  WriteFile("data/MainMenu.mn",
            CaptionFileText({{"button", "100", "0", "20", "10", "clNavy", "Arial", "8", "clWhite", "New|game", "",
                              "0", "Say: Begin"},
                             {"picture", "130", "0", "20", "10", "clNavy", "Arial", "8", "clWhite", "Hello", ""}}));
  TMenuSet set;
  TDiagnosticList found;
  LoadMenuSet(set, &found);
  ASSERT_EQ(set.Menus.size(), 1u);
  const auto& w = set.Menus[0].Widgets;
  ASSERT_EQ(w.size(), 6u);
  EXPECT_EQ(w[0].SpokenLabel, "Start the game");
  EXPECT_EQ(w[0].Tag, 0);
  EXPECT_EQ(w[1].SpokenLabel, "Volume");
  EXPECT_EQ(w[1].Tag, 128);
  EXPECT_EQ(w[2].SpokenLabel, "");
  EXPECT_EQ(w[3].SpokenLabel, "");
  EXPECT_EQ(w[4].Caption, "New|game");
  EXPECT_EQ(w[4].SpokenLabel, "Begin");
  EXPECT_EQ(WordsOf(w[4]), "Begin");
  EXPECT_EQ(WordsOf(w[5]), "Hello");
  // Only the text that is no label is the ignored text it always was.
  ASSERT_EQ(found.Items.size(), 1u);
  EXPECT_EQ(found.Items[0].Line, 49);
  EXPECT_EQ(found.Items[0].Text, "the text 'say: not a label' after Tag 0 is ignored");
}

}  // namespace
