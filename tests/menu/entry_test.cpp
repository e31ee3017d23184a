// Menu entry: entry commands, timed chains of waiting menus, what a click
// inside a wait does to the chain, and how RunState comes out of it all.
// The clock moves on 10 ms at every sleep of a wait, so a wait of 2000 ms
// pumps 200 times.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "base/errors.h"
#include "support/recorders.h"

namespace {

// Enters menus through EnterMenu and checks where a chain of waiting menus ends. Waits are
// observed through time_.onPump, a callback run at each pump, from which tests click widgets,
// change RunState or free the menus while EnterMenu is still running. It therefore has to be set
// before the call. Afterwards the tests compare CurrentMenu, LastMenu, RunState, the pump counts
// and the recorded audio calls.
class EnterMenuTest : public TSeamsTest {
protected:
  // Counts, per menu, the pumps that ran while it was current.
  void CountPumpsPerMenu() {
    time_.onPump = [this] { ++pumpsIn_[CurrentMenu]; };
  }
  // A menu gets an entry at its first pump, so comparing the whole map also proves that no other
  // menu was pumped.
  std::map<int32_t, int> pumpsIn_;
};

// A wait leads to the menu at the next index, whose own entry command then runs; the chain ends at
// Intro3 because that one does not wait. LastMenu stays Home, as the steps of a chain do not count
// as leaving a menu.
TEST_F(EnterMenuTest, TimedChainShowsEachMenuForItsWaitAndStopsAtTheThird) {
  const int32_t home = AddMenu("Home");
  AddMenu("Intro1", "WaitAndGoToNext:2000");
  AddMenu("Intro2", "WaitAndGoToNext:2000");
  AddMenu("Intro3", "PlayMusic:missing.ogg");
  CurrentMenu = home;
  RunState = kRunMenu;
  CountPumpsPerMenu();

  EXPECT_EQ(EnterMenu(1), TMenusAfter::Same);

  EXPECT_EQ(CurrentMenu, 3);
  EXPECT_EQ(LastMenu, home);
  EXPECT_EQ(RunState, kRunMenu);
  EXPECT_EQ(pumpsIn_, (std::map<int32_t, int>{{1, 200}, {2, 200}}));
  EXPECT_EQ(audio_.calls, (std::vector<std::string>{"StreamFree 0", "Restart 0"}));
  // The stored commands are worked on as copies.
  EXPECT_EQ(Menus[1].EnterCommand, "WaitAndGoToNext:2000");
  EXPECT_EQ(Menus[3].EnterCommand, "PlayMusic:missing.ogg");
}

// Here Exit matches as a prefix, so Exiting exits too, whereas a widget's command must be exactly
// Exit. Widget keywords such as BackToGame, ExecAndClose and OnTag have no effect on entry, nor do
// menu names. Apart from Exit, RunState is kept, except that kRunEntryWaiting becomes kRunMenu.
TEST_F(EnterMenuTest, EntryCommandsOutsideTheWaitRow) {
  struct Case {
    const char* command;
    uint8_t before, after;
  } cases[] = {
      {"Exit", kRunMenu, kRunExit},
      {"Exit now", kRunMenu, kRunExit},
      {"Exiting", kRunBackToGame, kRunExit},
      {"exit", kRunMenu, kRunMenu},
      {" Exit", kRunMenu, kRunMenu},
      {"", kRunMenu, kRunMenu},
      {"", kRunBackToGame, kRunBackToGame},
      {"", kRunEntryWaiting, kRunMenu},
      {"MusicPause", kRunBackToGame, kRunBackToGame},
      {"BackToGame", kRunMenu, kRunMenu},
      {"Exec:notepad", kRunMenu, kRunMenu},
      {"ExecAndClose:notepad", kRunMenu, kRunMenu},
      {"ExecAndReturn:notepad", kRunMenu, kRunMenu},
      {"OnTag:0", kRunMenu, kRunMenu},
      {"PreviousMenu", kRunMenu, kRunMenu},
      {"Home", kRunMenu, kRunMenu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("entry command '") + c.command + "', RunState " +
                 std::to_string(c.before));
    FreeMenus();
    AddMenu("Home");
    AddWidget(0, "button", 0, 0, 10, 10);
    const int32_t target = AddMenu("Target", c.command);
    CurrentMenu = 0;
    LastMenu = 0;
    RunState = c.before;
    (void)EnterMenu(target);
    EXPECT_EQ(RunState, c.after);
    EXPECT_EQ(CurrentMenu, target);
    EXPECT_EQ(LastMenu, 0);
    EXPECT_EQ(time_.pumps, 0);
    EXPECT_TRUE(shell_.opened.empty());
    EXPECT_EQ(Widget(0, 0).Tag, 0);
  }
}

TEST_F(EnterMenuTest, AWaitingEntryEndsInRunStateTwoEvenFromOne) {
  AddMenu("Home");
  AddMenu("Wait", "WaitAndGoToNext:30");
  AddMenu("Next");
  RunState = kRunBackToGame;
  uint8_t during = 99;
  time_.onPump = [&] { during = RunState; };
  (void)EnterMenu(1);
  EXPECT_EQ(during, kRunEntryWaiting);
  EXPECT_EQ(RunState, kRunMenu);
  EXPECT_EQ(CurrentMenu, 2);
}

// A kRunBackToGame set before the entry is lost to the wait, but one set from inside the wait is
// kept, so the end of the wait must not write kRunMenu over it. The chain still moves on to Next.
TEST_F(EnterMenuTest, BackToGameDuringAWaitIsKept) {
  AddMenu("Wait", "WaitAndGoToNext:30");
  AddWidget(0, "button", 0, 0, 10, 10, "BackToGame");
  AddMenu("Next");
  time_.onPump = [] { (void)RunWidgetCommand(0, 0); };
  (void)EnterMenu(0);
  EXPECT_EQ(RunState, kRunBackToGame);
  EXPECT_EQ(CurrentMenu, 1);
}

// The next menu is counted from the one current when the wait ends. 100 ms give 10 pumps: 3 in
// Wait, then the click enters Side, index 3, and the other 7 run there. The chain then goes to
// index 4, AfterSide, not to index 2.
TEST_F(EnterMenuTest, AMenuEnteredDuringAWaitIsWhereTheChainGoesOn) {
  const int32_t home = AddMenu("Home");
  const int32_t wait = AddMenu("Wait", "WaitAndGoToNext:100");
  AddWidget(wait, "button", 0, 0, 10, 10, "Side");
  AddMenu("SkippedNext", "PlayMusic:skipped.ogg");
  const int32_t side = AddMenu("Side", "MusicPause");
  const int32_t afterSide = AddMenu("AfterSide");
  CurrentMenu = home;
  RunState = kRunMenu;
  int pump = 0;
  uint8_t afterClick = 99;
  time_.onPump = [&] {
    ++pumpsIn_[CurrentMenu];
    if (++pump == 3) {
      (void)RunWidgetCommand(wait, 0);
      afterClick = RunState;
      EXPECT_EQ(CurrentMenu, side);
      EXPECT_EQ(LastMenu, wait);
    }
  };
  (void)EnterMenu(wait);
  EXPECT_EQ(afterClick, kRunMenu);  // the nested entry found kRunEntryWaiting and completed
  EXPECT_EQ(CurrentMenu, afterSide);
  EXPECT_EQ(LastMenu, wait);
  EXPECT_EQ(RunState, kRunMenu);
  EXPECT_EQ(pumpsIn_, (std::map<int32_t, int>{{wait, 3}, {side, 7}}));
  EXPECT_EQ(audio_.calls, std::vector<std::string>{"Stop 0"});
}

TEST_F(EnterMenuTest, AnExitDuringAWaitReturnsWithoutTouchingMenus) {
  const int32_t home = AddMenu("Home");
  const int32_t wait = AddMenu("Wait", "WaitAndGoToNext:100");
  AddWidget(wait, "button", 0, 0, 10, 10, "Exit");
  AddMenu("Next", "PlayMusic:next.ogg");
  CurrentMenu = home;
  RunState = kRunMenu;
  time_.onPump = [&] {
    if (time_.pumps == 1) (void)RunWidgetCommand(wait, 0);
  };
  (void)EnterMenu(wait);
  EXPECT_EQ(time_.pumps, 1);  // the wait ends as soon as the exit is asked for
  EXPECT_EQ(RunState, kRunExit);
  EXPECT_EQ(CurrentMenu, wait);
  EXPECT_EQ(LastMenu, home);
  EXPECT_TRUE(audio_.calls.empty());
}

// After the pump the menu list is empty while CurrentMenu is still 1, so EnterMenu must not index
// Menus again. Its result, Replaced, tells the caller that the menus it knew are gone.
TEST_F(EnterMenuTest, AShutdownDuringAWaitLeavesTheReleasedModelAlone) {
  AddMenu("Home");
  AddMenu("Wait", "WaitAndGoToNext:100");
  AddMenu("Next", "PlayMusic:next.ogg");
  time_.onPump = [&] {
    if (time_.pumps != 1) return;
    RunState = kRunExit;  // the window is closed
    FreeMenus();   // and a nested tick runs the shutdown sequence
  };
  EXPECT_EQ(EnterMenu(1), TMenusAfter::Replaced);
  EXPECT_TRUE(Menus.empty());
  EXPECT_EQ(RunState, kRunExit);
  EXPECT_EQ(CurrentMenu, 1);
  EXPECT_TRUE(audio_.calls.empty());
}

// The entry must not write kRunEntryWaiting over kRunExit. The menu is still switched to, but the
// 5000 ms wait and the step to Next are dropped.
TEST_F(EnterMenuTest, AnExitAlreadyAskedForIsKeptByAWaitingMenu) {
  // A close and a click into a waiting menu in the same tick.
  AddMenu("Home");
  AddMenu("Wait", "WaitAndGoToNext:5000");
  AddMenu("Next", "PlayMusic:next.ogg");
  RunState = kRunExit;
  (void)EnterMenu(1);
  EXPECT_EQ(RunState, kRunExit);
  EXPECT_EQ(time_.pumps, 0);
  EXPECT_EQ(CurrentMenu, 1);
  EXPECT_TRUE(audio_.calls.empty());
}

// The switch to the menu comes before its wait time is converted, so after the error CurrentMenu
// is already 1.
TEST_F(EnterMenuTest, ABadWaitTimeStopsTheChainBeforeWaiting) {
  for (const char* argument : {"abc", "", "5 ", "2.5"}) {
    SCOPED_TRACE(std::string("argument '") + argument + "'");
    FreeMenus();
    AddMenu("Home");
    AddMenu("Wait", std::string("WaitAndGoToNext:") + argument);
    AddMenu("Next", "MusicPause");
    CurrentMenu = 0;
    RunState = kRunMenu;
    try {
      (void)EnterMenu(1);
      ADD_FAILURE() << "no error";
    } catch (const EError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + argument + "' is not a valid integer value");
    }
    EXPECT_EQ(RunState, kRunMenu);  // keys keep working
    EXPECT_EQ(CurrentMenu, 1);
    EXPECT_EQ(LastMenu, 0);
    EXPECT_EQ(time_.pumps, 0);
    EXPECT_TRUE(audio_.calls.empty());
  }
}

// The first wait of 20 ms gives 2 pumps under kRunEntryWaiting, and the error in Second must not
// leave that state behind.
TEST_F(EnterMenuTest, ABadWaitTimeAfterAWaitLeavesTheMenuRunning) {
  AddMenu("Home");
  AddMenu("First", "WaitAndGoToNext:20");
  AddMenu("Second", "WaitAndGoToNext:soon");
  AddMenu("Third");
  RunState = kRunMenu;
  EXPECT_THROW((void)EnterMenu(1), EError);
  EXPECT_EQ(CurrentMenu, 2);
  EXPECT_EQ(RunState, kRunMenu);
  EXPECT_EQ(time_.pumps, 2);
}

TEST_F(EnterMenuTest, WaitsOfZeroOrLessGoOnWithoutPumping) {
  AddMenu("Home");
  AddMenu("Zero", "WaitAndGoToNext:0");
  AddMenu("Negative", "WaitAndGoToNext:-5");
  // The lowest 32-bit value, after an accepted leading blank, must count as no wait and not wrap
  // into a long one.
  AddMenu("Blank", "WaitAndGoToNext: -2147483648");
  AddMenu("End");
  RunState = kRunBackToGame;
  (void)EnterMenu(1);
  EXPECT_EQ(CurrentMenu, 4);
  EXPECT_EQ(LastMenu, 0);
  // Even a wait of zero is a waiting entry, so the kRunBackToGame from before is not kept.
  EXPECT_EQ(RunState, kRunMenu);
  EXPECT_EQ(time_.pumps, 0);
}

// There is no next index, so the menu stays current after its 5 pumps and the wait is not started
// again.
TEST_F(EnterMenuTest, AWaitOnTheLastMenuStaysThere) {
  AddMenu("Home");
  AddMenu("Last", "WaitAndGoToNext:50");
  CountPumpsPerMenu();
  (void)EnterMenu(1);
  EXPECT_EQ(CurrentMenu, 1);
  EXPECT_EQ(RunState, kRunMenu);
  EXPECT_EQ(pumpsIn_, (std::map<int32_t, int>{{1, 5}}));
}

TEST_F(EnterMenuTest, PreviousMenuAfterAChainReturnsToWhereTheChainBegan) {
  const int32_t home = AddMenu("Home");
  AddWidget(home, "button", 0, 0, 10, 10, "Intro");
  const int32_t intro = AddMenu("Intro", "WaitAndGoToNext:20");
  AddMenu("Middle", "WaitAndGoToNext:20");
  const int32_t end = AddMenu("End");
  AddWidget(end, "button", 0, 0, 10, 10, "PreviousMenu");
  CurrentMenu = home;
  RunState = kRunMenu;
  (void)RunWidgetCommand(home, 0);
  ASSERT_EQ(CurrentMenu, end);
  EXPECT_EQ(LastMenu, home);
  (void)RunWidgetCommand(end, 0);
  EXPECT_EQ(CurrentMenu, home);
  EXPECT_EQ(LastMenu, end);
  // Had LastMenu been Intro, going back would run the chain again and end at End.
  EXPECT_NE(LastMenu, intro);
}

// Entering the menu that is already current is a full entry, so the pair of music calls is
// recorded twice.
TEST_F(EnterMenuTest, EveryEntryRunsTheEntryCommandAgain) {
  AddMenu("Home", "PlayMusicOnce:missing.ogg");
  (void)EnterMenu(0);
  (void)EnterMenu(0);
  EXPECT_EQ(audio_.calls,
            (std::vector<std::string>{"StreamFree 0", "Restart 0", "StreamFree 0", "Restart 0"}));
  EXPECT_EQ(LastMenu, 0);
}

}  // namespace
