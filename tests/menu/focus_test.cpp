// Driving a menu with arrows: which widgets are stops, which stop an arrow
// reaches, what a focused scrollbar does with left and right, what an
// activation runs, and that the focus shows what the pointer would.
#include "menu/focus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "menu/interaction.h"
#include "menu/loaders.h"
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

// A widget of a stops case: kind, rectangle, command, tag.
struct TPlaced {
  const char* kind;
  int32_t x, y, w, h;
  const char* command = "";
  uint8_t tag = 0;
};

struct TStopsCase {
  const char* name;
  std::vector<TPlaced> widgets;
  std::vector<int32_t> stops;
};

TEST_F(FocusTest, StopsAreTheFocusableWidgetsTopmostAtTheirOwnCentre) {
  const TStopsCase cases[] = {
      {"widgets apart: every button, checkbox and scrollbar",
       {{"button", 0, 0, 40, 40}, {"picture", 50, 0, 40, 40}, {"checkbox", 100, 0, 40, 40},
        {"scrollbar", 0, 50, 100, 20}, {"buton", 150, 0, 40, 40}},
       {0, 2, 3}},
      {"a caption over an image button: one stop, the caption",
       {{"button", 10, 10, 200, 40, "Go"}, {"button", 60, 20, 100, 20, "Go"}},
       {1}},
      {"a caption and a key label with the button's command: still one stop",
       {{"button", 10, 10, 200, 40, "Go"}, {"button", 40, 15, 100, 30, "Go"},
        {"button", 170, 20, 30, 20, "Go"}},
       {1}},
      {"a label over the button that runs something else is a stop of its own",
       {{"button", 10, 10, 200, 40, "Go"}, {"button", 40, 15, 100, 30, "Go"},
        {"button", 170, 20, 30, 20, "Other"}},
       {1, 2}},
      {"a small button in a corner of an uncovered one: two stops",
       {{"button", 10, 10, 200, 40, "Go"}, {"button", 170, 20, 30, 20, "Go"}},
       {0, 1}},
      {"a picture over a button's centre takes the click there",
       {{"button", 10, 10, 100, 40}, {"picture", 50, 20, 20, 20}},
       {}},
      {"... also while its Tag hides it",
       {{"button", 10, 10, 100, 40}, {"picture", 50, 20, 20, 20, "", 1}},
       {}},
      {"a widget of a misspelt kind over it does the same",
       {{"button", 10, 10, 100, 40}, {"Button", 50, 20, 20, 20}},
       {}},
      {"a picture under a button leaves it a stop",
       {{"picture", 0, 0, 200, 100}, {"button", 10, 10, 100, 40}},
       {1}},
      {"a button whose Tag keeps it from navigating still takes clicks",
       {{"button", 10, 10, 100, 40, "Go", 1}},
       {0}},
      {"a button without area is never under a click",
       {{"button", 10, 10, 0, 40}, {"button", 10, 60, 40, 0}, {"button", 10, 110, 1, 1}},
       {2}},
      {"a checkbox over a button: the checkbox",
       {{"button", 10, 10, 100, 40, "Go"}, {"checkbox", 30, 20, 60, 20, "Go"}},
       {1}},
  };
  for (const TStopsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TMenuWidget> widgets;
    for (const TPlaced& p : c.widgets) {
      TMenuWidget& w = widgets.emplace_back();
      w.Kind = KindOf(p.kind);
      w.X = p.x, w.Y = p.y, w.Width = p.w, w.Height = p.h;
      w.Command = p.command;
      w.Tag = p.tag;
    }
    std::vector<int32_t> stops;
    for (size_t i = 0; i < widgets.size(); ++i) {
      if (FocusStop(widgets, i)) stops.push_back(static_cast<int32_t>(i));
    }
    EXPECT_EQ(stops, c.stops);
  }
}

// An image button with a caption and a key label over it, a second one
// below, and a button on its own beside them.
class OverlapFocusTest : public TSeamsTest {
protected:
  void SetUp() override {
    TSeamsTest::SetUp();
    CurrentMenu = AddMenu("Overlaps");
    for (const char* name : {"Top", "Bottom", "Side", "Caption"}) AddMenu(name);
    AddWidget(0, "button", 10, 10, 200, 40, "Top");      // 0 image
    AddWidget(0, "button", 10, 70, 200, 40, "Bottom");   // 1 image
    AddWidget(0, "button", 300, 70, 60, 40, "Side");     // 2 on its own
    AddWidget(0, "button", 40, 16, 100, 28, "Caption");  // 3 over 0's centre, a command of its own
    AddWidget(0, "button", 170, 20, 30, 20, "Caption");  // 4 key label of 0
    AddWidget(0, "button", 40, 76, 100, 28, "Bottom");   // 5 over 1's centre
    AddWidget(0, "button", 170, 80, 30, 20, "Bottom");   // 6 key label of 1
    RunState = kRunMenu;
  }
  std::vector<TMenuWidget>& Widgets() { return Menus[0].Widgets; }
  std::vector<bool> Hovered() {
    std::vector<bool> hovered;
    for (const TMenuWidget& w : Widgets()) hovered.push_back(w.Hovered);
    return hovered;
  }
};

TEST_F(OverlapFocusTest, ArrowsStopOncePerButton) {
  struct Case {
    int32_t from;
    TNavigation direction;
    int32_t to;
  } cases[] = {
      {-1, TNavigation::Down, 3}, {3, TNavigation::Down, 5}, {5, TNavigation::Down, -1},
      {5, TNavigation::Up, 3},    {3, TNavigation::Up, -1},  {3, TNavigation::Right, 2},
      {5, TNavigation::Right, 2}, {2, TNavigation::Left, 5}, {2, TNavigation::Right, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " way " << static_cast<int>(c.direction));
    EXPECT_EQ(NextFocus(Widgets(), c.from, c.direction), c.to);
  }
}

TEST_F(OverlapFocusTest, TheFocusedPlaceShowsWhatThePointerRestingThereShows) {
  // At Scale 2 a widget's centre in doubled coordinates is a pointer
  // position of its own.
  Scale = 2;
  for (const int32_t stop : {2, 3, 5}) {
    SCOPED_TRACE(stop);
    FocusedWidget = -1;
    const TMenuWidget& w = Widgets()[static_cast<size_t>(stop)];
    TrackPointer(2 * w.X + w.Width, 2 * w.Y + w.Height);
    const std::vector<bool> pointer = Hovered();
    FocusedWidget = stop;
    TrackPointer(kPointerAway, kPointerAway);
    EXPECT_EQ(Hovered(), pointer);
    for (size_t i = 0; i < Widgets().size(); ++i) EXPECT_EQ(LitByFocus(Widgets(), stop, i), pointer[i]) << i;
  }
  // The caption lights its image button with it, and nothing else.
  EXPECT_EQ(Hovered(), (std::vector<bool>{false, true, false, false, false, true, false}));
}

TEST_F(OverlapFocusTest, ActivationClicksTheTopmostWidgetAtTheFocusedPlace) {
  struct Case {
    int32_t focused;
    const char* reached;
  } cases[] = {
      {3, "Caption"},
      {0, "Caption"},  // focused by other means: a click at its centre hits the caption
      {2, "Side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focused);
    CurrentMenu = 0;
    FocusedWidget = c.focused;
    EXPECT_TRUE(ActivateFocus());
    EXPECT_EQ(Menus[static_cast<size_t>(CurrentMenu)].Name, c.reached);
  }
  // A picture over the centre takes the click and runs nothing.
  CurrentMenu = 0;
  AddWidget(0, "picture", 320, 80, 20, 20, "Top");
  FocusedWidget = 2;
  EXPECT_TRUE(ActivateFocus());
  EXPECT_EQ(CurrentMenu, 0);
}

// The demo as a start loads it. Each of its buttons is an image button
// with a caption and a key label over it; each must be one stop, and Down
// must walk a menu's buttons top to bottom, Up back.
class DemoFocusTest : public TSeamsTest {
protected:
  void SetUp() override {
    TSeamsTest::SetUp();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(MENUSHELL_DEMO_DIR);
    LoadMenus();
    std::filesystem::current_path(previous);
  }
  // What a stop stands for: the lowest widget it lights, the one the
  // others are laid over, as "kind command".
  static std::string ButtonOf(const std::vector<TMenuWidget>& widgets, int32_t stop) {
    for (size_t i = 0; i < widgets.size(); ++i) {
      if (LitByFocus(widgets, stop, i)) return widgets[i].KindText + " " + widgets[i].Command;
    }
    return "nothing";
  }
};

TEST_F(DemoFocusTest, UpAndDownVisitEachButtonOnceInScreenOrder) {
  const struct {
    const char* menu;
    std::vector<std::string> down;  // from none, top to bottom
    std::vector<std::string> up;    // from the last, bottom to top
  } cases[] = {
      {"MainMenu",
       {"button Play", "button Options", "button Credits1", "button Exit"},
       {"button Exit", "button Credits1", "button Options", "button Play"}},
      // The slider lies far to the right of the buttons below it: going up
      // from them, the checkbox straight above is nearer by the rule that
      // counts the distance across twice.
      {"Options",
       {"checkbox ", "scrollbar ", "button SwapTag:1", "button PreviousMenu"},
       {"button PreviousMenu", "button SwapTag:1", "checkbox ", "button Greek"}},
      {"Play", {"button PreviousMenu"}, {"button PreviousMenu"}},
      {"Credits3", {"button MainMenu"}, {"button MainMenu"}},
  };
  const auto walk = [](const std::vector<TMenuWidget>& widgets, int32_t from, TNavigation way) {
    std::vector<std::string> buttons;
    for (int32_t at = from; at >= 0; at = NextFocus(widgets, at, way)) buttons.push_back(ButtonOf(widgets, at));
    return buttons;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    const int32_t menu = FindMenu(Menus, c.menu);
    ASSERT_GE(menu, 0);
    const std::vector<TMenuWidget>& widgets = Menus[static_cast<size_t>(menu)].Widgets;
    const int32_t first = NextFocus(widgets, -1, TNavigation::Down);
    EXPECT_EQ(walk(widgets, first, TNavigation::Down), c.down);
    int32_t last = first;
    while (NextFocus(widgets, last, TNavigation::Down) >= 0) last = NextFocus(widgets, last, TNavigation::Down);
    EXPECT_EQ(walk(widgets, last, TNavigation::Up), c.up);
  }
}

TEST_F(DemoFocusTest, NoArrowStopsTwiceOnOneButtonAndEveryButtonIsReached) {
  for (const TMenus& menu : Menus) {
    SCOPED_TRACE(menu.Name);
    const std::vector<TMenuWidget>& widgets = menu.Widgets;
    std::set<std::string> buttons;
    std::set<size_t> lit;
    size_t stops = 0;
    for (size_t s = 0; s < widgets.size(); ++s) {
      if (!FocusStop(widgets, s)) continue;
      ++stops;
      buttons.insert(ButtonOf(widgets, static_cast<int32_t>(s)));
      for (size_t i = 0; i < widgets.size(); ++i)
        if (LitByFocus(widgets, static_cast<int32_t>(s), i)) lit.insert(i);
      // Every arrow from here reaches another button, or stays.
      for (const TNavigation way :
           {TNavigation::Left, TNavigation::Right, TNavigation::Up, TNavigation::Down}) {
        const int32_t next = NextFocus(widgets, static_cast<int32_t>(s), way);
        if (next >= 0) {
          EXPECT_NE(ButtonOf(widgets, next), ButtonOf(widgets, static_cast<int32_t>(s)));
        }
      }
    }
    EXPECT_EQ(buttons.size(), stops);
    // Every image button of the script is lit by a stop; what is laid over
    // it runs the same.
    for (size_t i = 0; i < widgets.size(); ++i) {
      const TMenuWidget& w = widgets[i];
      if (w.Kind == TWidgetKind::Picture || lit.count(i)) continue;
      bool overLit = false;
      for (const size_t under : lit)
        overLit = overLit || (under < i && widgets[under].Command == w.Command &&
                              widgets[under].X <= w.X && w.X + w.Width <= widgets[under].X + widgets[under].Width);
      EXPECT_TRUE(overLit) << "widget " << i << " (" << w.KindText << " " << w.Command << ") is never reached";
    }
  }
}

}  // namespace
