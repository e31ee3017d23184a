// Widget commands: keyword matching, the shell, tags and their conversion
// errors, the tag gate, navigation by name and back, and which kinds of
// widget run commands at all.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "base/errors.h"
#include "support/recorders.h"

namespace {

// Clicks widgets through RunWidgetCommand and checks what their commands leave behind. The tests
// build menus in the shared Menus list, set globals such as CurrentMenu, RunState and MouseDown as
// needed, pass a menu and a widget index, then read the globals, the widgets' Tag and Checked, and
// the calls noted by audio_ and shell_. Tables of cases share one fixture, so each case starts
// with FreeMenus, after which Home gets index 0 again.
class WidgetCommandTest : public TSeamsTest {
protected:
  // Menu 0 "Home" holds one button at index 0 that runs `command`.
  void HomeWithButton(const std::string& command, uint8_t tag = 0) {
    CurrentMenu = AddMenu("Home");
    AddWidget(CurrentMenu, "button", 0, 0, 10, 10, command, tag);
  }
};

// Case and blanks count, and a keyword without an argument must be the whole command, so ExitNow
// and PreviousMenu2 are menu names. Where no menu has the name, as with Nowhere and the empty
// command, Home stays current.
TEST_F(WidgetCommandTest, KeywordsMatchWholeOrAsPrefixElseNameAMenu) {
  struct Case {
    const char* command;
    uint8_t runState;
    const char* current;  // name of the menu current afterwards
  } cases[] = {
      {"Exit", kRunExit, "Home"},
      {"exit", kRunMenu, "exit"},
      {"Exit ", kRunMenu, "Exit "},
      {"ExitNow", kRunMenu, "ExitNow"},
      {"BackToGame", kRunBackToGame, "Home"},
      {"BackToGame ", kRunMenu, "BackToGame "},
      {"backtogame", kRunMenu, "backtogame"},
      {"PreviousMenu2", kRunMenu, "PreviousMenu2"},
      {"MusicPlay ", kRunMenu, "MusicPlay "},
      {"Nowhere", kRunMenu, "Home"},
      {"", kRunMenu, "Home"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("command '") + c.command + "'");
    FreeMenus();
    audio_.calls.clear();
    HomeWithButton(c.command);
    // Gives each near miss a menu to land on, so that being read as a name shows in CurrentMenu.
    for (const char* name : {"exit", "Exit ", "ExitNow", "BackToGame ", "backtogame",
                             "PreviousMenu2", "MusicPlay "})
      AddMenu(name);
    CurrentMenu = LastMenu = 0;
    RunState = kRunMenu;
    MouseDown = true;
    (void)RunWidgetCommand(0, 0);
    EXPECT_FALSE(MouseDown);
    EXPECT_EQ(RunState, c.runState);
    EXPECT_EQ(Menus[static_cast<size_t>(CurrentMenu)].Name, c.current);
    EXPECT_TRUE(audio_.calls.empty());
    EXPECT_TRUE(shell_.opened.empty());
    EXPECT_EQ(Widget(0, 0).Command, c.command);
  }
}

// The first prefix decides and the rest is passed on unparsed: Exec:ExecAndReturn:x opens
// ExecAndReturn:x and launches nothing. An empty argument is still launched, as an empty string,
// while ExecAndReturn without its colon is a menu name that no menu has.
TEST_F(WidgetCommandTest, ExecAndReturnLaunchesTheWholeUntrimmedArgument) {
  struct Case {
    const char* command;
    std::vector<std::string> launched, opened;
  } cases[] = {
      {"ExecAndReturn:game.sh", {"game.sh"}, {}},
      {"ExecAndReturn: game.sh --level 2 ", {" game.sh --level 2 "}, {}},
      {"ExecAndReturn:", {""}, {}},
      {"Exec:ExecAndReturn:x", {}, {"ExecAndReturn:x"}},
      {"ExecAndReturn", {}, {}},
      {"execandreturn:game.sh", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("command '") + c.command + "'");
    FreeMenus();
    shell_.opened.clear();
    shell_.launched.clear();
    HomeWithButton(c.command);
    RunState = kRunMenu;
    // The shell starts nothing: the menu never steps aside.
    (void)RunWidgetCommand(0, 0);
    EXPECT_EQ(shell_.launched, c.launched);
    EXPECT_EQ(shell_.opened, c.opened);
    EXPECT_TRUE(display_.stage.empty());
    EXPECT_EQ(RunState, kRunMenu);
    EXPECT_EQ(CurrentMenu, 0);
  }
}

// Exec leaves the menu running, while ExecAndClose also sets kRunExit, even for an empty argument.
// In ExecAndClose:Exec:x the rest is not read as a second command.
TEST_F(WidgetCommandTest, ExecOpensTheWholeUntrimmedArgument) {
  struct Case {
    const char* command;
    std::vector<std::string> opened;
    uint8_t runState;
  } cases[] = {
      {"Exec:notepad readme.txt", {"notepad readme.txt"}, kRunMenu},
      {"Exec: spaced ", {" spaced "}, kRunMenu},
      {"Exec:", {""}, kRunMenu},
      {"ExecAndClose:", {""}, kRunExit},
      {"ExecAndClose: setup.exe /quiet ", {" setup.exe /quiet "}, kRunExit},
      {"ExecAndClose:Exec:x", {"Exec:x"}, kRunExit},
      {"exec:notepad", {}, kRunMenu},
      {"Exec", {}, kRunMenu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("command '") + c.command + "'");
    FreeMenus();
    shell_.opened.clear();
    HomeWithButton(c.command);
    RunState = kRunMenu;
    (void)RunWidgetCommand(0, 0);
    EXPECT_EQ(shell_.opened, c.opened);
    EXPECT_EQ(RunState, c.runState);
    EXPECT_EQ(CurrentMenu, 0);
  }
}

// SetMyTag keeps the low byte of its number: 300 - 256 gives 44, -1 gives 255, and $1FF is 511,
// which gives 255. Both $ and 0x mark hexadecimal, and a leading blank is accepted. OnTag writes 1
// even over 7; SwapTag turns a nonzero tag, 5 or 255, into 0, and 0 into 1.
TEST_F(WidgetCommandTest, TagCommandsSetTheNamedWidget) {
  struct Case {
    const char* command;
    std::vector<uint8_t> before, after;  // tags of widgets 0 to 3; 0 is clicked
  } cases[] = {
      {"SetMyTag:300", {0, 0, 0, 0}, {44, 0, 0, 0}},
      {"SetMyTag:-1", {0, 0, 0, 0}, {255, 0, 0, 0}},
      {"SetMyTag:$1FF", {0, 0, 0, 0}, {255, 0, 0, 0}},
      {"SetMyTag: 0", {9, 0, 0, 0}, {0, 0, 0, 0}},
      {"OffTag:1", {0, 5, 5, 5}, {0, 0, 5, 5}},
      {"OnTag:2", {0, 0, 7, 0}, {0, 0, 1, 0}},
      {"OnTag:0x3", {0, 0, 0, 0}, {0, 0, 0, 1}},
      {"OnTag:0", {0, 0, 0, 0}, {1, 0, 0, 0}},
      {"SwapTag:3", {0, 0, 0, 5}, {0, 0, 0, 0}},
      {"SwapTag:3", {0, 0, 0, 0}, {0, 0, 0, 1}},
      {"SwapTag: 3", {0, 0, 0, 255}, {0, 0, 0, 0}},
      // Numbers outside the menu's widgets are ignored.
      {"OnTag:4", {0, 2, 2, 2}, {0, 2, 2, 2}},
      {"OffTag:-1", {0, 2, 2, 2}, {0, 2, 2, 2}},
      {"SwapTag:1000", {0, 2, 2, 2}, {0, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("command '") + c.command + "'");
    FreeMenus();
    HomeWithButton(c.command, c.before[0]);
    AddWidget(0, "picture", 0, 0, 10, 10, "", c.before[1]);
    AddWidget(0, "scrollbar", 0, 0, 50, 10, "", c.before[2]);
    AddWidget(0, "button", 0, 0, 10, 10, "", c.before[3]);
    // Another menu with widgets of the same numbers is not touched.
    AddMenu("Other");
    // No case has 6 as a tag before or after, so a write to the wrong menu would show.
    for (int i = 0; i < 4; ++i) AddWidget(1, "button", 0, 0, 10, 10, "", 6);
    (void)RunWidgetCommand(0, 0);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(Menus[0].Widgets[i].Tag, c.after[i]) << "widget " << i;
      EXPECT_EQ(Menus[1].Widgets[i].Tag, 6) << "other menu, widget " << i;
    }
    EXPECT_EQ(Widget(0, 0).Command, c.command);
  }
}

// The message quotes the argument untrimmed. A trailing blank is an error although a leading one
// is not, and 99999999999 does not fit in 32 bits.
TEST_F(WidgetCommandTest, ConversionErrorsChangeNothing) {
  struct Case {
    const char* command;
    const char* argument;
  } cases[] = {
      {"OffTag:", ""},          {"OnTag:a", "a"},         {"SwapTag:1 ", "1 "},
      {"SetMyTag:", ""},        {"SetMyTag:12a", "12a"},  {"OnTag:0x", "0x"},
      {"OffTag:99999999999", "99999999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("command '") + c.command + "'");
    FreeMenus();
    // With tags 3 and 4 a lenient conversion would show: an empty OffTag argument read as 0 would
    // clear the 3, and SwapTag:1 with its blank dropped would turn the 4 into 0.
    HomeWithButton(c.command, 3);
    AddWidget(0, "button", 0, 0, 10, 10, "", 4);
    MouseDown = true;
    RunState = kRunMenu;
    try {
      (void)RunWidgetCommand(0, 0);
      ADD_FAILURE() << "no error";
    } catch (const EError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + c.argument + "' is not a valid integer value");
    }
    // The press is cleared although the command threw, so it does not linger.
    EXPECT_FALSE(MouseDown);
    EXPECT_EQ(Widget(0, 0).Tag, 3);
    EXPECT_EQ(Widget(0, 1).Tag, 4);
    EXPECT_EQ(RunState, kRunMenu);
  }
}

// The gate looks at the tags of the menu's other widgets, whatever their kind. A blocked click
// stays on the menu and leaves 1 in the clicked widget's own Tag; one that passes leaves 0 there
// and enters Target.
TEST_F(WidgetCommandTest, GateBlocksWhileAnyOtherTagIsSet) {
  HomeWithButton("GoToIfAllTags=0:Target");
  AddWidget(0, "scrollbar", 0, 20, 100, 10, "", 100);
  AddWidget(0, "picture", 0, 40, 10, 10, "", 0);
  const int32_t target = AddMenu("Target", "MusicPause");
  RunState = kRunMenu;

  (void)RunWidgetCommand(0, 0);
  EXPECT_EQ(CurrentMenu, 0);
  EXPECT_EQ(Widget(0, 0).Tag, 1);
  EXPECT_TRUE(audio_.calls.empty());

  // A hidden picture blocks as well as the scrollbar did.
  Widget(0, 1).Tag = 0;
  Widget(0, 2).Tag = 1;
  (void)RunWidgetCommand(0, 0);
  EXPECT_EQ(CurrentMenu, 0);
  EXPECT_EQ(Widget(0, 0).Tag, 1);

  // Once the others are all 0, the clicked widget's own leftover 1 does not
  // block: the gate clears it first.
  Widget(0, 2).Tag = 0;
  (void)RunWidgetCommand(0, 0);
  EXPECT_EQ(CurrentMenu, target);
  EXPECT_EQ(LastMenu, 0);
  EXPECT_EQ(Widget(0, 0).Tag, 0);
  EXPECT_EQ(audio_.calls, std::vector<std::string>{"Stop 0"});
}

TEST_F(WidgetCommandTest, ASetTagStopsNavigationByName) {
  for (const uint8_t tag : std::initializer_list<uint8_t>{1, 255}) {
    SCOPED_TRACE(int{tag});
    FreeMenus();
    HomeWithButton("Target", tag);
    AddMenu("Target");
    (void)RunWidgetCommand(0, 0);
    EXPECT_EQ(CurrentMenu, 0);
    EXPECT_EQ(Widget(0, 0).Tag, tag);
  }
  // Works on the menus left by the last round, to show that the tag alone held the click back.
  Widget(0, 0).Tag = 0;
  (void)RunWidgetCommand(0, 0);
  EXPECT_EQ(CurrentMenu, 1);
}

// Names are compared with case, so twin at index 1 is passed over, and of the two exact matches
// the lower index, 2, wins. The single Stop 0 comes from that menu's MusicPause.
TEST_F(WidgetCommandTest, TheFirstMenuOfAGivenNameIsEntered) {
  HomeWithButton("Twin");
  AddMenu("twin");
  AddMenu("Twin", "MusicPause");
  AddMenu("Twin", "MusicPlay");
  EXPECT_EQ(RunWidgetCommand(0, 0), TMenusAfter::Same);
  EXPECT_EQ(CurrentMenu, 2);
  EXPECT_EQ(audio_.calls, std::vector<std::string>{"Stop 0"});
}

TEST_F(WidgetCommandTest, PreviousMenuReturnsToTheMenuLastLeft) {
  HomeWithButton("Second");
  // Each entry into Home now records one call, so the size of audio_.calls counts the entries.
  Menus[0].EnterCommand = "MusicPause";
  const int32_t second = AddMenu("Second");
  AddWidget(second, "button", 0, 0, 10, 10, "PreviousMenu");

  // Start-up enters the main menu over itself, so PreviousMenu there
  // re-enters it and runs its entry command again.
  AddWidget(0, "button", 0, 0, 10, 10, "PreviousMenu");
  (void)EnterMenu(MainMenuIndex);
  EXPECT_EQ(audio_.calls.size(), 1u);
  (void)RunWidgetCommand(0, 1);
  EXPECT_EQ(CurrentMenu, 0);
  EXPECT_EQ(audio_.calls.size(), 2u);

  (void)RunWidgetCommand(0, 0);
  EXPECT_EQ(CurrentMenu, second);
  EXPECT_EQ(LastMenu, 0);
  (void)RunWidgetCommand(second, 0);
  EXPECT_EQ(CurrentMenu, 0);
  // Going back sets LastMenu like any other move, so a second PreviousMenu would lead to Second
  // again, not further back.
  EXPECT_EQ(LastMenu, second);
  EXPECT_EQ(audio_.calls.size(), 3u);
}

// Kinds are matched exactly, so Button and a button with a trailing blank run nothing, yet the
// press is cleared for them too.
TEST_F(WidgetCommandTest, OnlyButtonsAndCheckboxesRunCommands) {
  for (const char* kind : {"picture", "scrollbar", "Button", "button ", ""}) {
    SCOPED_TRACE(std::string("kind '") + kind + "'");
    FreeMenus();
    CurrentMenu = AddMenu("Home");
    AddWidget(0, kind, 0, 0, 10, 10, "Exit");
    AddMenu("Exit");
    RunState = kRunMenu;
    MouseDown = true;
    (void)RunWidgetCommand(0, 0);
    EXPECT_EQ(RunState, kRunMenu);
    EXPECT_EQ(CurrentMenu, 0);
    EXPECT_FALSE(Widget(0, 0).Checked);
    EXPECT_FALSE(MouseDown);
  }
}

// The box flips on each click, also when its command is Exit. SwapTag:1 makes the picture's Tag go
// from 0 to 1 and back along with it.
TEST_F(WidgetCommandTest, CheckboxFlipsAndRunsItsCommand) {
  CurrentMenu = AddMenu("Home");
  AddWidget(0, "checkbox", 0, 0, 10, 10, "SwapTag:1");
  AddWidget(0, "picture", 20, 0, 10, 10);
  (void)RunWidgetCommand(0, 0);
  EXPECT_TRUE(Widget(0, 0).Checked);
  EXPECT_EQ(Widget(0, 1).Tag, 1);
  (void)RunWidgetCommand(0, 0);
  EXPECT_FALSE(Widget(0, 0).Checked);
  EXPECT_EQ(Widget(0, 1).Tag, 0);

  Widget(0, 0).Command = "Exit";
  RunState = kRunMenu;
  (void)RunWidgetCommand(0, 0);
  EXPECT_TRUE(Widget(0, 0).Checked);
  EXPECT_EQ(RunState, kRunExit);
}

// With -1 there is no widget to look up, so the index must be tested before the widget list is
// used.
TEST_F(WidgetCommandTest, ANegativeWidgetIndexOnlyClearsThePress) {
  HomeWithButton("Exit");
  RunState = kRunMenu;
  MouseDown = true;
  (void)RunWidgetCommand(0, -1);
  EXPECT_FALSE(MouseDown);
  EXPECT_EQ(RunState, kRunMenu);
}

}  // namespace
