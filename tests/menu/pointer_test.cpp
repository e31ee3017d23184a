// Pointer tracking: which widgets are under the pointer at each scale, which
// one a press goes to, what becomes of the press, and how a click sets a
// scrollbar's value.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "base/errors.h"
#include "support/recorders.h"

namespace {

// Builds small menus, sets the shared pointer state (Scale, MouseDown, CurrentMenu), calls
// TrackPointer, and reads the outcome back from Hovered, Tag, MouseDown and RunState. A press has
// to be set in MouseDown before the call, which uses it up when a widget lies under the pointer.
// Some tests hook time_.onPump to change that state while a command is still running. The last
// test goes through DragScrollbar and ScrollbarUnder instead, which work without MouseDown.
class PointerTest : public TSeamsTest {};

// Both edges lie outside the widget, and they are scaled before the comparison: at scale 2, X 10
// and Width 100 give 20 < x < 220, so 21 and 219 hover while 20 and 220 do not. Scale 0 shrinks
// the widget to nothing.
TEST_F(PointerTest, HoverBoundsAreExclusiveAndScaled) {
  struct Case {
    uint8_t scale;
    int32_t x, y;
    bool hovered;
  } cases[] = {
      // X 10, Y 20, Width 100, Height 50.
      {1, 10, 40, false}, {1, 11, 40, true},  {1, 109, 40, true}, {1, 110, 40, false},
      {1, 50, 20, false}, {1, 50, 21, true},  {1, 50, 69, true},  {1, 50, 70, false},
      {2, 20, 80, false}, {2, 21, 80, true},  {2, 219, 80, true}, {2, 220, 80, false},
      {2, 100, 40, false}, {2, 100, 41, true}, {2, 100, 139, true}, {2, 100, 140, false},
      {0, 0, 0, false},   {0, 1, 1, false},   {0, 50, 40, false}, {0, -1, -1, false},
  };
  const int32_t menu = AddMenu("Home");
  AddWidget(menu, "button", 10, 20, 100, 50);
  for (const auto& c : cases) {
    // The braces widen the scale to int; a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << "scale " << int{c.scale} << " at " << c.x << "," << c.y);
    Scale = c.scale;
    Widget(menu, 0).Hovered = !c.hovered;  // a stale flag must be replaced
    TrackPointer(c.x, c.y);
    EXPECT_EQ(Widget(menu, 0).Hovered, c.hovered);
  }
}

TEST_F(PointerTest, OnlyTheCurrentMenuIsTracked) {
  const int32_t other = AddMenu("Other");
  AddWidget(other, "button", 0, 0, 100, 100).Hovered = true;
  CurrentMenu = AddMenu("Home");
  AddWidget(CurrentMenu, "button", 0, 0, 100, 100);
  // The point lies outside both widgets, so a pass over the other menu would have cleared its
  // flag.
  TrackPointer(200, 200);
  EXPECT_TRUE(Widget(other, 0).Hovered);
  EXPECT_FALSE(Widget(CurrentMenu, 0).Hovered);
}

TEST_F(PointerTest, OverlappingWidgetsBothHoverAndTheHigherIndexTakesThePress) {
  const int32_t menu = AddMenu("Home");
  AddWidget(menu, "button", 0, 0, 100, 100, "SetMyTag:1");
  AddWidget(menu, "button", 50, 50, 100, 100, "SetMyTag:2");
  AddWidget(menu, "button", 300, 300, 10, 10, "SetMyTag:3");
  MouseDown = true;
  TrackPointer(75, 75);
  EXPECT_TRUE(Widget(menu, 0).Hovered);
  EXPECT_TRUE(Widget(menu, 1).Hovered);
  EXPECT_FALSE(Widget(menu, 2).Hovered);
  // SetMyTag writes to the clicked widget's own Tag, so the tags show whose command ran.
  EXPECT_EQ(Widget(menu, 0).Tag, 0);
  EXPECT_EQ(Widget(menu, 1).Tag, 2);
  EXPECT_EQ(Widget(menu, 2).Tag, 0);
  EXPECT_FALSE(MouseDown);
}

TEST_F(PointerTest, HiddenPictureOnTopConsumesThePress) {
  const int32_t menu = AddMenu("Home");
  AddWidget(menu, "button", 0, 0, 100, 100, "SetMyTag:7");
  AddWidget(menu, "picture", 0, 0, 100, 100, "SetMyTag:9", 1);
  MouseDown = true;
  TrackPointer(50, 50);
  EXPECT_TRUE(Widget(menu, 0).Hovered);
  EXPECT_TRUE(Widget(menu, 1).Hovered);
  EXPECT_EQ(Widget(menu, 0).Tag, 0);
  // The tag is still the 1 it started with, not 9: the picture's command did not run, yet the
  // press did not fall through to the button either.
  EXPECT_EQ(Widget(menu, 1).Tag, 1);
  EXPECT_FALSE(MouseDown);
}

TEST_F(PointerTest, WithoutAPressNothingRuns) {
  const int32_t menu = AddMenu("Home");
  AddWidget(menu, "button", 0, 0, 100, 100, "Exit");
  RunState = kRunMenu;
  TrackPointer(50, 50);
  EXPECT_TRUE(Widget(menu, 0).Hovered);
  EXPECT_EQ(RunState, kRunMenu);
}

TEST_F(PointerTest, APressOverNoWidgetStaysPending) {
  // Dropping it is the tick's business, and only in kRunMenu.
  AddMenu("Empty");
  MouseDown = true;
  TrackPointer(5, 5);
  EXPECT_TRUE(MouseDown);

  // The press from the first half is still pending here; now there is a widget, but the pointer
  // misses it.
  const int32_t menu = AddMenu("Home");
  CurrentMenu = menu;
  AddWidget(menu, "button", 0, 0, 10, 10, "Exit");
  TrackPointer(50, 50);
  EXPECT_TRUE(MouseDown);
  EXPECT_EQ(RunState, kRunEntryWaiting);
}

// The click opens the menu "Waiting", whose wait pumps and then moves on to the menu at index 2.
// The hook presses again during that wait, so clearing MouseDown only before the command would
// leave a second click pending.
TEST_F(PointerTest, APressMadeWhileTheCommandRanIsDropped) {
  const int32_t home = AddMenu("Home");
  AddWidget(home, "button", 0, 0, 100, 100, "Waiting");
  AddMenu("Waiting", "WaitAndGoToNext:50");
  AddMenu("After");
  time_.onPump = [] { MouseDown = true; };
  MouseDown = true;
  TrackPointer(50, 50);
  // Without a pump the hook would not have pressed again, and the next check would prove nothing.
  EXPECT_GT(time_.pumps, 0);
  EXPECT_FALSE(MouseDown);
  EXPECT_EQ(CurrentMenu, 2);
}

// The menus are freed while the clicked widget's command is still on the stack, so nothing may
// touch that widget or its menu once the command returns.
TEST_F(PointerTest, AShutdownInsideTheCommandLeavesTheReleasedMenusAlone) {
  const int32_t home = AddMenu("Home");
  AddWidget(home, "button", 0, 0, 100, 100, "Waiting");
  AddMenu("Waiting", "WaitAndGoToNext:50");
  AddMenu("After", "PlayMusic:song.ogg");
  bool once = false;
  time_.onPump = [&] {
    // A close during the wait, and a nested tick running the shutdown.
    if (once) return;
    once = true;
    RunState = kRunExit;
    FreeMenus();
  };
  MouseDown = true;
  TrackPointer(50, 50);
  EXPECT_TRUE(Menus.empty());
  EXPECT_FALSE(MouseDown);
  EXPECT_EQ(RunState, kRunExit);
  // Moving on to "After" would have started its music, so an empty list shows that the wait did
  // not go on to the next menu.
  EXPECT_TRUE(audio_.calls.empty());
}

TEST_F(PointerTest, AReloadInsideTheCommandLeavesTheNewMenusAlone) {
  const int32_t home = AddMenu("Home");
  AddWidget(home, "button", 0, 0, 100, 100, "Waiting");
  AddMenu("Waiting", "WaitAndGoToNext:50");
  // The reloaded set has a scrollbar where the clicked button was.
  TMenuSet reloaded;
  // Same place as the old button, so applying the click to whatever now has its index would show:
  // at scale 1, x 50 would turn the tag 7 into 128.
  TMenuWidget& bar = reloaded.Menus.emplace_back().Widgets.emplace_back();
  bar.Kind = TWidgetKind::Scrollbar;
  bar.Width = bar.Height = 100;
  bar.Tag = 7;
  bool once = false;
  time_.onPump = [&] {
    // A nested tick swaps in a reloaded set, and the run goes on.
    if (once) return;
    // The set is moved away below, so a second pump would swap in a moved-from one.
    once = true;
    UseMenuSet(std::move(reloaded));
  };
  MouseDown = true;
  TrackPointer(50, 50);
  // An ASSERT, because the next line indexes into the set.
  ASSERT_EQ(Menus.size(), 1u);
  EXPECT_EQ(Widget(0, 0).Tag, 7);  // the click was the old button's
  EXPECT_FALSE(MouseDown);
  EXPECT_NE(RunState, 3);
}

// The press must be cleared on the way out of the exception too, or a caller that catches it would
// click the same button again on its next tick.
TEST_F(PointerTest, AConversionErrorInTheCommandPassesThroughWithThePressCleared) {
  const int32_t menu = AddMenu("Home");
  AddWidget(menu, "button", 0, 0, 100, 100, "OnTag:a");
  MouseDown = true;
  EXPECT_THROW(TrackPointer(50, 50), EError);
  EXPECT_FALSE(MouseDown);
}

// The stretch runs from L = (X + 20) * scale to R = (X + width - 20) * scale. Within it the value
// is (x - L) * 255 / (R - L), with halves rounded to even: X 100, width 200 gives L 120 and R 280,
// so x 200 yields 127.5 and thus 128. Outside it the old value moves by one, held within 0 to 255.
TEST_F(PointerTest, ClickSetsScrollbarValue) {
  // Below width 40, R lies left of L, and a point between them is in both margins. The value is
  // lowered first and then raised, each step with its limit: 7 goes to 6 and back, 255 to 254 and
  // back, but 0 stays at 0 and then becomes 1.
  struct Case {
    const char* name;
    const char* kind;
    // Capital X is the widget's left edge before scaling; the small x below is the pointer,
    // already in scaled units.
    int32_t X, width;
    uint8_t scale, start;
    int32_t x;
    uint8_t expected;
  } cases[] = {
      {"left end of the stretch", "scrollbar", 100, 200, 1, 50, 120, 0},
      {"right end of the stretch", "scrollbar", 100, 200, 1, 50, 280, 255},
      {"middle, 127.5 to even", "scrollbar", 100, 200, 1, 0, 200, 128},
      {"left margin lowers by one", "scrollbar", 100, 200, 1, 5, 110, 4},
      {"left margin just before L", "scrollbar", 100, 200, 1, 10, 119, 9},
      {"left margin stops at 0", "scrollbar", 100, 200, 1, 0, 110, 0},
      {"right margin raises by one", "scrollbar", 100, 200, 1, 254, 290, 255},
      {"right margin just after R", "scrollbar", 100, 200, 1, 10, 281, 11},
      {"right margin stops at 255", "scrollbar", 100, 200, 1, 255, 290, 255},
      {"width 42, x - L = 1: 127.5 to 128", "scrollbar", 0, 42, 1, 0, 21, 128},
      {"width 50, x - L = 3: 76.5 to 76", "scrollbar", 0, 50, 1, 0, 23, 76},
      {"scale 2, middle", "scrollbar", 100, 200, 2, 0, 400, 128},
      {"scale 2, L = 240", "scrollbar", 100, 200, 2, 90, 240, 0},
      {"scale 2, R = 560", "scrollbar", 100, 200, 2, 90, 560, 255},
      {"scale 2, margin below L", "scrollbar", 100, 200, 2, 90, 239, 89},
      {"narrow, between R and L: 0 becomes 1", "scrollbar", 0, 30, 1, 0, 15, 1},
      {"narrow, between R and L: 7 stays", "scrollbar", 0, 30, 1, 7, 15, 7},
      {"narrow, between R and L: 255 stays", "scrollbar", 0, 30, 1, 255, 15, 255},
      {"narrow, left of both", "scrollbar", 0, 30, 1, 7, 5, 6},
      {"narrow, right of both", "scrollbar", 0, 30, 1, 7, 25, 8},
      {"width 40, at L = R: unchanged", "scrollbar", 0, 40, 1, 77, 20, 77},
      {"width 40, left of it", "scrollbar", 0, 40, 1, 77, 19, 76},
      {"width 40, right of it", "scrollbar", 0, 40, 1, 77, 21, 78},
      {"kind compared exactly", "Scrollbar", 100, 200, 1, 50, 200, 50},
      {"a picture keeps its tag", "picture", 100, 200, 1, 50, 200, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreeMenus();
    CurrentMenu = AddMenu("Home");
    AddWidget(CurrentMenu, c.kind, c.X, 0, c.width, 20, "", c.start);
    Scale = c.scale;
    MouseDown = true;
    TrackPointer(c.x, 10);
    EXPECT_EQ(Widget(CurrentMenu, 0).Tag, c.expected);
    // Holds for the picture and the unknown kind as well: the widget under the pointer takes the
    // press even if its tag does not change.
    EXPECT_FALSE(MouseDown);
  }
}

TEST_F(PointerTest, HoldingThePressDoesNotMoveTheScrollbarFurther) {
  CurrentMenu = AddMenu("Home");
  AddWidget(CurrentMenu, "scrollbar", 100, 0, 200, 20, "", 0);
  MouseDown = true;
  TrackPointer(200, 10);
  EXPECT_EQ(Widget(CurrentMenu, 0).Tag, 128);
  // A press still in force would give 255 here, since 280 is the right end of the stretch.
  TrackPointer(280, 10);  // the next tick, button still held, pointer moved
  EXPECT_EQ(Widget(CurrentMenu, 0).Tag, 128);
}

// A finger holding a scrollbar: the value follows it as a click there sets
// it, held at 0 or 255 beyond the stretch rather than stepped; a bar with no
// stretch, a widget of another kind and a pointer gone leave everything be.
TEST_F(PointerTest, ADragSetsTheScrollbarValueWhereTheFingerIs) {
  // Here x is first held within L and R: 110 counts as 120 and gives 0, where a click would step
  // 90 down to 89. With R at or left of L there is no stretch to map onto, so the value stays,
  // while a click at 25 on the width 30 bar would step 7 to 8.
  struct Case {
    const char* name;
    const char* kind;
    int32_t X, width;
    uint8_t scale, start;
    int32_t x;
    uint8_t expected;
  } cases[] = {
      {"middle, 127.5 to even", "scrollbar", 100, 200, 1, 0, 200, 128},
      {"on the left margin: 0, not one less", "scrollbar", 100, 200, 1, 90, 110, 0},
      {"far left of the bar", "scrollbar", 100, 200, 1, 90, -5000, 0},
      {"far right of the bar", "scrollbar", 100, 200, 1, 90, 5000, 255},
      {"scale 2, middle", "scrollbar", 100, 200, 2, 0, 400, 128},
      {"narrow: unchanged", "scrollbar", 0, 30, 1, 7, 25, 7},
      {"width 40: unchanged", "scrollbar", 0, 40, 1, 77, 30, 77},
      {"a picture keeps its tag", "picture", 100, 200, 1, 50, 200, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreeMenus();
    CurrentMenu = AddMenu("Home");
    AddWidget(CurrentMenu, c.kind, c.X, 0, c.width, 20, "", c.start);
    Scale = c.scale;
    // Only the widget's index and x go in, so the finger's height plays no part in the value.
    DragScrollbar(0, c.x);
    EXPECT_EQ(Widget(CurrentMenu, 0).Tag, c.expected);
  }
  // What a finger takes hold of: the topmost widget, when it is a scrollbar.
  FreeMenus();
  CurrentMenu = AddMenu("Home");
  // The table leaves Scale at its last case's value, and the positions below assume 1.
  Scale = 1;
  AddWidget(CurrentMenu, "scrollbar", 100, 0, 200, 20);
  AddWidget(CurrentMenu, "picture", 250, 0, 20, 20);
  // The result is the widget's index in the current menu, or -1 when the topmost widget there is
  // no scrollbar or there is none.
  EXPECT_EQ(ScrollbarUnder(200, 10), 0);
  EXPECT_EQ(ScrollbarUnder(260, 10), -1);  // the picture lies over it there
  EXPECT_EQ(ScrollbarUnder(50, 10), -1);
  EXPECT_EQ(ScrollbarUnder(kPointerAway, kPointerAway), -1);
}

}  // namespace
