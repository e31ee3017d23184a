// Driving a menu with arrows: which widget an arrow reaches, what a focused
// scrollbar does with left and right, what an activation runs, and that the
// focus shows as the hover does.
#include "menu/focus.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "support/recorders.h"

namespace {

class FocusTest : public TSeamsTest {
protected:
  // A 2 x 2 grid with a picture in its middle and a scrollbar below:
  //   0 button (10,10)     1 button (110,10)
  //          4 picture (60,60)
  //   2 checkbox (10,110)  3 button (110,112)
  //   5 scrollbar (10,200) 160 wide
  void SetUp() override {
    TSeamsTest::SetUp();
    CurrentMenu = AddMenu("Grid");
    AddMenu("Next");
    AddWidget(CurrentMenu, "button", 10, 10, 40, 40).Command = "Next";
    AddWidget(CurrentMenu, "button", 110, 10, 40, 40);
    AddWidget(CurrentMenu, "checkbox", 10, 110, 40, 40).Command = "Check";
    AddWidget(CurrentMenu, "button", 110, 112, 40, 40);
    AddWidget(CurrentMenu, "picture", 60, 60, 40, 40);
    AddWidget(CurrentMenu, "scrollbar", 10, 200, 160, 20);
    RunState = kRunMenu;
  }
  const std::vector<TMenuWidget>& Widgets() { return Menus[0].Widgets; }
};

TEST_F(FocusTest, ArrowsReachTheNearestWidgetThatWay) {
  struct Case {
    int32_t from;
    TNavigation direction;
    int32_t to;
  } cases[] = {
      // The first arrow, whichever: the smallest x + y of a centre.
      {-1, TNavigation::Left, 0}, {-1, TNavigation::Down, 0},
      {0, TNavigation::Right, 1}, {0, TNavigation::Down, 2},
      // No wrap-around; the picture in between is never focused.
      {0, TNavigation::Left, -1}, {0, TNavigation::Up, -1}, {1, TNavigation::Right, -1},
      {1, TNavigation::Down, 3}, {3, TNavigation::Left, 2}, {2, TNavigation::Right, 3},
      // Across counts twice. From 5 (centre 90,210) up: 3 scores 78 + 2 * 40,
      // 2 scores 80 + 2 * 60. From 2 (30,130) down: 5 scores 80 + 2 * 60 and
      // beats 3, only 2 px lower but 100 across (2 + 2 * 100).
      {5, TNavigation::Up, 3}, {2, TNavigation::Down, 5}, {5, TNavigation::Down, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " way " << static_cast<int>(c.direction));
    EXPECT_EQ(NextFocus(Widgets(), c.from, c.direction), c.to);
  }
}

TEST_F(FocusTest, TiesGoToTheLowerIndexAndOnlyStrictlyThatWayCounts) {
  Menus[0].Widgets.clear();
  AddWidget(0, "button", 100, 100, 20, 20);  // 0: the start
  AddWidget(0, "button", 150, 120, 20, 20);  // 1: right, 20 below
  AddWidget(0, "button", 150, 80, 20, 20);   // 2: right, 20 above: a tie with 1
  AddWidget(0, "button", 100, 300, 20, 20);  // 3: straight below, not right
  EXPECT_EQ(NextFocus(Widgets(), 0, TNavigation::Right), 1);
  EXPECT_EQ(NextFocus(Widgets(), 1, TNavigation::Left), 0);   // 3 is as far left, but far below
  EXPECT_EQ(NextFocus(Widgets(), 3, TNavigation::Right), 1);  // 1 is nearer than 2
  // 3 is straight below 0, not to its left.
  EXPECT_EQ(NextFocus(Widgets(), 0, TNavigation::Left), -1);
}

TEST_F(FocusTest, LeftAndRightChangeAFocusedScrollbarBySixteenWithinRange) {
  struct Case {
    uint8_t before;
    TNavigation direction;
    uint8_t after;
  } cases[] = {
      {100, TNavigation::Right, 116}, {100, TNavigation::Left, 84},
      {250, TNavigation::Right, 255}, {5, TNavigation::Left, 0},
  };
  for (const Case& c : cases) {
    FocusedWidget = 5;
    Widget(0, 5).Tag = c.before;
    MoveFocus(c.direction);
    EXPECT_EQ(Widget(0, 5).Tag, c.after);
    EXPECT_EQ(FocusedWidget, 5);
  }
  MoveFocus(TNavigation::Up);  // up and down still move on
  EXPECT_EQ(FocusedWidget, 3);
}

TEST_F(FocusTest, ArrowsAndActivationActOnlyWhileTheMenuTakesInput) {
  for (const uint8_t state : {kRunEntryWaiting, kRunBackToGame, kRunExit}) {
    RunState = state;
    FocusedWidget = -1;
    MoveFocus(TNavigation::Down);
    EXPECT_EQ(FocusedWidget, -1);
    FocusedWidget = 0;
    EXPECT_TRUE(ActivateFocus());  // taken, but nothing runs
    EXPECT_EQ(CurrentMenu, 0);
  }
}

TEST_F(FocusTest, ActivationRunsTheFocusedCommandAsAClickAndEnteringClearsTheFocus) {
  EXPECT_FALSE(ActivateFocus());  // nothing focused: the key keeps its meaning
  FocusedWidget = 2;
  EXPECT_TRUE(ActivateFocus());
  EXPECT_TRUE(Widget(0, 2).Checked);
  FocusedWidget = 5;
  const uint8_t value = Widget(0, 5).Tag;
  EXPECT_TRUE(ActivateFocus());  // a scrollbar takes it and does nothing
  EXPECT_EQ(Widget(0, 5).Tag, value);
  FocusedWidget = 0;
  EXPECT_TRUE(ActivateFocus());
  EXPECT_EQ(CurrentMenu, 1);
  EXPECT_EQ(FocusedWidget, -1);
}

TEST_F(FocusTest, TheFocusShowsAsTheHoverWhileAClickStillGoesWhereThePointerIs) {
  FocusedWidget = 3;
  TrackPointer(20, 20);  // over widget 0
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Widget(0, i).Hovered, i == 3) << i;
  MouseDown = true;
  TrackPointer(20, 20);
  EXPECT_EQ(CurrentMenu, 1);  // widget 0's command ran
}

}  // namespace
