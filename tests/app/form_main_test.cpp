// The main window against a recording window host and recording seams:
// presentation set-up, the tick's order, the exit path, the life of a press
// and input mapping.
#include "app/form_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "menu/renderer.h"
#include "base/errors.h"
#include "os/paths.h"
#include "support/fixtures.h"
#include "support/shared_state.h"
#include "support/recorders.h"

namespace fs = std::filesystem;

namespace {

class FormTest : public TSeamsTest {
protected:
  void SetUp() override {
    TSeamsTest::SetUp();
    SetExeDir(dir_.Path());
  }
  void TearDown() override {
    SetExeDir("");
    TSeamsTest::TearDown();
  }

  // One menu with a red background and, optionally, a button at (10, 10)
  // of 20 x 10 that runs the given command.
  void OneMenu(const std::string& command = "") {
    CreateBackBuffer(Config.ScreenWidth, Config.ScreenHeight);
    const int32_t menu = AddMenu("MainMenu");
    Menus[static_cast<size_t>(menu)].Background =
        std::make_shared<TBitmap>(Config.ScreenWidth, Config.ScreenHeight, 0xFF0000u);
    if (!command.empty()) {
      TMenuWidget& w = AddWidget(menu, "button", 10, 10, 20, 10, command);
      w.Normal = w.Hover = std::make_shared<TBitmap>(20, 10, 0x00FF00u);
    }
  }
  // A second menu that the button can enter.
  int32_t AddTarget(const std::string& name, const std::string& enter = "") {
    const int32_t menu = AddMenu(name, enter);
    Menus[static_cast<size_t>(menu)].Background =
        std::make_shared<TBitmap>(Config.ScreenWidth, Config.ScreenHeight, 0x0000FFu);
    return menu;
  }

  TTempDir dir_;
  TRecordingHost host_;
};

struct ShowCase {
  const char* name;
  bool full, max, fit;
  int screenW, screenH, bufferW, bufferH;
  uint8_t scale;
  TRect rect;
};

class FormShowTest : public FormTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(FormShowTest, SetsUpThePresentationMode) {
  const ShowCase& c = GetParam();
  Config.FullScreen = c.full;
  Config.MaxScreen = c.max;
  Config.FitScreen = c.fit;
  Config.ScreenWidth = c.bufferW;
  Config.ScreenHeight = c.bufferH;
  display_.width = host_.maxWidth = c.screenW;
  display_.height = host_.maxHeight = c.screenH;
  TfrmMain form(host_);
  form.FormShow();
  EXPECT_EQ(Scale, c.scale);
  EXPECT_EQ(form.StretchRect.Left, c.rect.Left);
  EXPECT_EQ(form.StretchRect.Top, c.rect.Top);
  EXPECT_EQ(form.StretchRect.Right, c.rect.Right);
  EXPECT_EQ(form.StretchRect.Bottom, c.rect.Bottom);
  EXPECT_TRUE(form.Timer.Enabled);
  EXPECT_TRUE(host_.shown);
  EXPECT_EQ(RunState, kRunMenu);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FormShowTest,
    ::testing::Values(
        ShowCase{"FitOddWidth", false, true, true, 1366, 768, 641, 480, 1, {362, 144, 1003, 624}},
        ShowCase{"FitTwice", false, true, true, 1920, 1080, 640, 480, 2, {320, 60, 1600, 1020}},
        // A screen narrower than the picture shows it 1:1, cut on both sides.
        ShowCase{"FitOnASmallerScreen", false, true, true, 800, 600, 1024, 480, 1,
                 {-112, 60, 912, 540}},
        ShowCase{"MaximisedWithoutFit", false, true, false, 1920, 1080, 640, 480, 1, {0, 0, 0, 0}},
        ShowCase{"Windowed", false, false, false, 1920, 1080, 640, 480, 1, {0, 0, 0, 0}},
        ShowCase{"FullScreenWinsOverMaximised", true, true, true, 1920, 1080, 640, 480, 1,
                 {0, 0, 0, 0}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(FormTest, WindowedCentresAndClampsANegativeCorner) {
  Config.ScreenWidth = 640;
  Config.ScreenHeight = 480;
  host_.SetClientSize(640, 480);  // outer 646 x 505
  TfrmMain form(host_);
  form.FormShow();
  EXPECT_EQ(host_.state, TWindowState::Normal);
  EXPECT_EQ(host_.left, (1024 - 646) / 2);
  EXPECT_EQ(host_.top, (768 - 505) / 2);

  host_.SetClientSize(1200, 900);
  form.FormShow();
  EXPECT_EQ(host_.left, 0);
  EXPECT_EQ(host_.top, 0);
}

TEST_F(FormTest, FullScreenSwitchesAndRestoresTheSavedSize) {
  Config.FullScreen = true;
  Config.ScreenWidth = 800;
  Config.ScreenHeight = 600;
  display_.width = 1920;
  display_.height = 1080;
  TfrmMain form(host_);
  form.FormShow();
  EXPECT_EQ(form.SavedWidth, 1920);
  EXPECT_EQ(form.SavedHeight, 1080);
  form.FormDestroy();
  ASSERT_EQ(display_.modes.size(), 2u);
  EXPECT_EQ(display_.modes[0], std::make_pair(800, 600));
  EXPECT_EQ(display_.modes[1], std::make_pair(1920, 1080));
}

TEST_F(FormTest, OtherModesNeverSwitchTheDisplay) {
  for (bool max : {false, true}) {
    Config.MaxScreen = max;
    TfrmMain form(host_);
    form.FormShow();
    form.FormDestroy();
  }
  EXPECT_TRUE(display_.modes.empty());
}

TEST_F(FormTest, TickRendersPresentsAndCountsFrames) {
  OneMenu();
  TfrmMain form(host_);
  form.FormShow();
  // The window appears with the main menu's picture, which is sent again
  // once the menu is entered, before any tick.
  ASSERT_EQ(host_.presents.size(), 2u);
  EXPECT_FALSE(host_.presents[0].whileShown);
  EXPECT_TRUE(host_.presents[0].changed);
  EXPECT_TRUE(host_.presents[1].whileShown);
  for (const auto& p : host_.presents) {
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.w, 640);
    EXPECT_EQ(p.topLeft, 0xFF0000u);
  }
  EXPECT_EQ(FrameCount, 0);
  // A tick of a menu without motion presents the same picture, unchanged,
  // and touches no pixel of it.
  form.OnTick();
  ASSERT_EQ(host_.presents.size(), 3u);
  EXPECT_EQ(host_.presents[2].topLeft, 0xFF0000u);
  EXPECT_FALSE(host_.presents[2].changed);
  EXPECT_EQ(LastRenderWork().Written, 0);
  EXPECT_EQ(LastRenderWork().Compared, 0);
  EXPECT_EQ(FrameCount, 1);

  FrameCount = 31999;
  form.OnTick();
  EXPECT_EQ(FrameCount, 0);
}

struct PresentCase {
  const char* name;
  bool full, max, fit;
  int screenW, screenH;
  int x, y, w, h;
};

class PresentTest : public FormTest, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(PresentTest, FollowsTheMode) {
  const PresentCase& c = GetParam();
  Config.FullScreen = c.full;
  Config.MaxScreen = c.max;
  Config.FitScreen = c.fit;
  display_.width = host_.maxWidth = c.screenW;
  display_.height = host_.maxHeight = c.screenH;
  OneMenu();
  TfrmMain form(host_);
  form.FormShow();
  host_.presents.clear();
  form.OnTick();
  ASSERT_EQ(host_.presents.size(), 1u);
  const auto& p = host_.presents[0];
  EXPECT_EQ(p.x, c.x);
  EXPECT_EQ(p.y, c.y);
  EXPECT_EQ(p.w, c.w);
  EXPECT_EQ(p.h, c.h);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PresentTest,
    ::testing::Values(
        PresentCase{"WindowedAtTheOrigin", false, false, false, 1366, 768, 0, 0, 640, 480},
        PresentCase{"MaximisedCentredByTruncation", false, true, false, 1366, 768, 363, 144, 640,
                    480},
        PresentCase{"MaximisedAndFitted", false, true, true, 1366, 960, 43, 0, 1280, 960},
        PresentCase{"FullScreenWinsOverMaximised", true, true, true, 1366, 960, 0, 0, 640, 480}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(FormTest, ExitClickedInATickRendersNothingAndShutsDownOnce) {
  OneMenu("Exit");
  TfrmMain form(host_);
  form.FormShow();
  host_.presents.clear();  // the main menu as entered
  std::fill(BackBuffer.Bitmap->Pixels.begin(), BackBuffer.Bitmap->Pixels.end(), 0x123456u);
  form.FormMouseDown(15, 15);
  form.OnTick();
  EXPECT_TRUE(host_.presents.empty());
  EXPECT_EQ(FrameCount, 0);
  EXPECT_FALSE(form.Timer.Enabled);
  EXPECT_EQ(audio_.Count("Free"), 1);
  EXPECT_TRUE(Menus.empty());
  EXPECT_EQ(BackBuffer.Bitmap, nullptr);
  EXPECT_TRUE(fs::exists(fs::path(dir_.Path()) / "config.cfg"));
  EXPECT_GE(host_.closes, 1);

  // A tick that still arrives finds the timer off and does nothing more.
  form.OnTick();
  EXPECT_EQ(audio_.Count("Free"), 1);
}

TEST_F(FormTest, ExitTakenByANestedTickShutsDownOnce) {
  OneMenu("Waiting");
  AddTarget("Waiting", "WaitAndGoToNext:100");
  TfrmMain form(host_);
  form.FormShow();
  host_.presents.clear();  // the main menu as entered
  time_.onPump = [&] {
    // A close asked for while the entry command waits; the next tick,
    // nested in the wait, takes the exit path.
    if (time_.pumps == 1) {
      form.OnCloseRequest();
      form.OnTick();
    }
  };
  form.FormMouseDown(15, 15);
  form.OnTick();  // dispatches the click, which waits inside EnterMenu
  EXPECT_EQ(time_.pumps, 1);  // the wait ends as soon as the exit is asked for
  EXPECT_EQ(audio_.Count("Free"), 1);
  EXPECT_EQ(host_.closes, 2);  // by the nested tick and by the resumed one
  EXPECT_TRUE(host_.presents.empty());
  EXPECT_EQ(FrameCount, 0);
}

TEST_F(FormTest, ACloseInTheTickOfAClickIntoAWaitingMenuIsKept) {
  OneMenu("Waiting");
  AddTarget("Waiting", "WaitAndGoToNext:5000");
  TfrmMain form(host_);
  form.FormShow();
  form.FormMouseDown(15, 15);
  form.OnCloseRequest();  // arrives before the tick that sees the click
  EXPECT_EQ(host_.closes, 0);
  form.OnTick();
  EXPECT_EQ(time_.pumps, 0);
  EXPECT_EQ(audio_.Count("Free"), 1);
  EXPECT_GE(host_.closes, 1);
}

TEST_F(FormTest, ACloseDuringTheMainMenusWaitEndsItAtOnce) {
  OneMenu();
  Menus[0].EnterCommand = "WaitAndGoToNext:8000";
  AddTarget("Next");
  TfrmMain form(host_);
  time_.onPump = [&] {
    if (time_.pumps == 3) form.OnCloseRequest();  // SIGTERM or the window manager
  };
  form.FormShow();
  EXPECT_EQ(time_.pumps, 3);
  EXPECT_EQ(RunState, kRunExit);
  EXPECT_EQ(CurrentMenu, 0);
  form.OnTick();
  EXPECT_EQ(audio_.Count("Free"), 1);
  EXPECT_GE(host_.closes, 1);
}

TEST_F(FormTest, ABadWaitTimeOfTheMainMenuLeavesTheMenuRunning) {
  OneMenu("Next");
  Menus[0].EnterCommand = "WaitAndGoToNext:2s";
  Menus[0].Widgets[0].HotKey = 'n';
  AddTarget("Next");
  TfrmMain form(host_);
  EXPECT_THROW(form.FormShow(), EError);
  EXPECT_EQ(RunState, kRunMenu);
  EXPECT_TRUE(form.Timer.Enabled);
  form.FormKeyPress('n');  // keys work
  EXPECT_EQ(CurrentMenu, 1);
}

TEST_F(FormTest, FailedConfigWriteIsReportedAndShutdownGoesOn) {
  fs::create_directories(fs::path(dir_.Path()) / "config.cfg" / "in the way");
  OneMenu("Exit");
  TfrmMain form(host_);
  form.FormShow();
  form.FormMouseDown(15, 15);
  form.OnTick();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0],
            "Unable to write to " + dir_.Path() + "/config.cfg.");
  EXPECT_EQ(BackBuffer.Bitmap, nullptr);
  EXPECT_TRUE(Menus.empty());
  EXPECT_GE(host_.closes, 1);
}

TEST_F(FormTest, ExitEntryCommandOfTheMainMenuIsNotLost) {
  OneMenu();
  Menus[0].EnterCommand = "Exit";
  TfrmMain form(host_);
  form.FormShow();
  EXPECT_EQ(RunState, kRunExit);
  form.OnTick();
  EXPECT_EQ(audio_.Count("Free"), 1);
  // Only the picture the window appeared with; nothing once the exit is asked.
  ASSERT_EQ(host_.presents.size(), 1u);
  EXPECT_FALSE(host_.presents[0].whileShown);
}

TEST_F(FormTest, CloseRequestWithoutTimerClosesAtOnce) {
  TfrmMain form(host_);
  form.OnCloseRequest();
  EXPECT_EQ(RunState, kRunExit);
  EXPECT_EQ(host_.closes, 1);
}

// The life of a press: what a tick makes of a press that was released
// before it, or is still held, over a widget or over the background.
TEST_F(FormTest, APressReachesTheNextTickEvenWhenReleasedBeforeIt) {
  struct Case {
    const char* name;
    uint8_t runState;
    bool overButton, released;
    bool fires, pendingAfter;
  } cases[] = {
      {"quick click on a button", kRunMenu, true, true, true, false},
      {"held click on a button", kRunMenu, true, false, true, false},
      {"quick click on the background", kRunMenu, false, true, false, false},
      {"held on the background: dropped while the menu runs", kRunMenu, false, false, false, false},
      {"quick click on the background during a wait: dropped", kRunEntryWaiting, false, true,
       false, false},
      {"held on the background during a wait: stays pending", kRunEntryWaiting, false, false,
       false, true},
      {"quick click on a button after BackToGame", kRunBackToGame, true, true, true, false},
      {"quick click on the background after BackToGame: dropped", kRunBackToGame, false, true,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    OneMenu("SetMyTag:1");
    TfrmMain form(host_);
    form.FormShow();
    RunState = c.runState;
    const int at = c.overButton ? 15 : 300;
    form.FormMouseMove(at, at);
    form.FormMouseDown(at, at);
    if (c.released) form.FormMouseUp();
    form.OnTick();
    EXPECT_EQ(Menus[0].Widgets[0].Tag, c.fires ? 1 : 0);
    EXPECT_EQ(MouseDown, c.pendingAfter);
    // A press that is gone never fires later when the pointer comes over a
    // widget.
    form.FormMouseMove(15, 15);
    form.OnTick();
    EXPECT_EQ(Menus[0].Widgets[0].Tag, c.fires || c.pendingAfter ? 1 : 0);
  }
}

TEST_F(FormTest, AReleaseAfterATickSawThePressClearsIt) {
  OneMenu("SetMyTag:1");
  TfrmMain form(host_);
  form.FormShow();
  RunState = kRunEntryWaiting;  // a wait: a held press stays pending across ticks
  form.FormMouseDown(300, 300);
  form.OnTick();
  EXPECT_TRUE(MouseDown);
  form.FormMouseUp();
  EXPECT_FALSE(MouseDown);
  form.FormMouseMove(15, 15);
  form.OnTick();
  EXPECT_EQ(Menus[0].Widgets[0].Tag, 0);
}

TEST_F(FormTest, PointerMappingMatchesWhereThePictureIsDrawn) {
  struct Case {
    const char* name;
    bool max, fit;
    int screenW, screenH, bufferW, bufferH;
    int x, y, mouseX, mouseY;
  } cases[] = {
      // Difference 727: the picture is drawn at 363, so the pointer maps there.
      {"maximised, odd difference", true, false, 1366, 768, 639, 480, 400, 300, 37, 156},
      {"maximised, buffer wider than the screen", true, false, 800, 600, 1025, 480, 0, 0, 112, -60},
      {"maximised and fitted, scale 2", true, true, 1920, 1080, 640, 480, 400, 300, 80, 240},
      {"windowed: client coordinates", false, false, 1366, 768, 640, 480, -5, 700, -5, 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    Config.MaxScreen = c.max;
    Config.FitScreen = c.fit;
    Config.ScreenWidth = c.bufferW;
    Config.ScreenHeight = c.bufferH;
    display_.width = host_.maxWidth = c.screenW;
    display_.height = host_.maxHeight = c.screenH;
    TfrmMain form(host_);
    form.FormShow();
    form.FormMouseDown(c.x, c.y);
    EXPECT_TRUE(MouseDown);
    EXPECT_EQ(MouseX, c.mouseX);
    EXPECT_EQ(MouseY, c.mouseY);
  }
}

// A window system may give the window another drawing area than it asked
// for, at start or later, and at a density above 1 on a scaled output: the
// picture lies where that area puts it, and a click there reaches the
// button drawn under the pointer.
TEST_F(FormTest, PlacementAndPointerFollowTheDrawingAreaTheWindowWasGiven) {
  struct Case {
    const char* name;
    bool max, fit;
    TClientArea area;
    int x, y, scale;  // where and how large the 640 x 480 picture must lie
  } cases[] = {
      {"windowed, a kiosk gives the whole output", false, false, {1280, 720, 1}, 320, 120, 1},
      {"windowed, given less than asked: cut on all sides", false, false, {630, 424, 1}, -5, -28, 1},
      {"maximised and fitted, a panel takes some height", true, true, {1920, 1050, 1}, 320, 45, 2},
      {"maximised, not fitted", true, false, {1366, 705, 1}, 363, 112, 1},
      {"windowed on an output of scale 2", false, false, {1280, 960, 2}, 0, 0, 2},
      {"maximised on an output of scale 2", true, false, {2560, 1440, 2}, 640, 240, 2},
      {"fitted on an output of scale 2: in its pixels", true, true, {2560, 1440, 2}, 320, 0, 3},
  };
  for (const Case& c : cases) {
    for (const bool later : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (later ? ", after the window appeared" : ", at start"));
      ResetSharedState();
      Config.MaxScreen = c.max;
      Config.FitScreen = c.fit;
      display_.width = host_.maxWidth = 1920;
      display_.height = host_.maxHeight = 1080;
      host_.given.reset();
      if (!later) host_.given = c.area;
      OneMenu("SetMyTag:1");  // the button at (10, 10), 20 x 10
      TfrmMain form(host_);
      form.FormShow();
      if (later) form.OnClientArea(c.area);
      host_.presents.clear();
      form.OnTick();
      ASSERT_EQ(host_.presents.size(), 1u);
      const auto& p = host_.presents[0];
      EXPECT_EQ(p.x, c.x);
      EXPECT_EQ(p.y, c.y);
      EXPECT_EQ(p.w, 640 * c.scale);
      EXPECT_EQ(p.h, 480 * c.scale);
      // Just inside the button's top-left corner (its edges are not).
      const int px = c.x + 10 * c.scale + 1, py = c.y + 10 * c.scale + 1;
      form.OnMouseMove(px, py);
      form.OnMouseDown(1, px, py);
      form.OnTick();
      EXPECT_EQ(Menus[0].Widgets[0].Tag, 1);
    }
  }
}

// The picture moves under a pointer that stays where it is: the next press
// is mapped through the new placement without a move.
TEST_F(FormTest, ANewDrawingAreaMapsThePointerAnew) {
  OneMenu("SetMyTag:1");
  TfrmMain form(host_);
  form.FormShow();
  form.OnMouseMove(15, 15);  // over the button
  form.OnClientArea({1280, 960, 2});
  form.OnTick();
  EXPECT_FALSE(Menus[0].Widgets[0].Hovered);  // (15, 15) now lies at (7, 7) of the picture
  form.OnClientArea({640, 480, 1});
  form.OnTick();
  EXPECT_TRUE(Menus[0].Widgets[0].Hovered);
}

TEST_F(FormTest, ReturnRunsTheFocusedWidgetElseItsHotkeyAndARealMoveEndsTheFocus) {
  OneMenu("ByFocus");  // the button at (10, 10)
  TMenuWidget& byKey = Menus[0].Widgets.emplace_back(Menus[0].Widgets[0]);
  byKey.X = 100;
  byKey.HotKey = 13;
  byKey.Command = "ByKey";
  AddTarget("ByFocus");
  AddTarget("ByKey");
  struct Case {
    const char* name;
    bool arrow;       // an arrow first: the button nearest the top left is focused
    int moveX, moveY;  // then the pointer reported there (it starts at 5, 5)
    const char* reached;
  } cases[] = {
      {"no arrow: Return is the hotkey 13", false, 5, 5, "ByKey"},
      {"an arrow: Return runs the focused button", true, 5, 5, "ByFocus"},
      {"a real move ends the focus", true, 6, 5, "ByKey"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmMain form(host_);
    form.FormShow();
    form.OnMouseMove(5, 5);
    if (c.arrow) form.OnNavigate(TNavigation::Right);
    form.OnMouseMove(c.moveX, c.moveY);
    form.OnActivate(13);
    EXPECT_EQ(Menus[static_cast<size_t>(CurrentMenu)].Name, c.reached);
    CurrentMenu = 0;
  }
}

// Space stays the hotkey 32 with or without a focus: a set with a Space
// hotkey keeps it after the arrows were used.
TEST_F(FormTest, SpaceIsTheHotkey32EvenWithAFocus) {
  OneMenu("ByFocus");
  Menus[0].Widgets[0].HotKey = 1;
  TMenuWidget& byKey = Menus[0].Widgets.emplace_back(Menus[0].Widgets[0]);
  byKey.X = 100;
  byKey.HotKey = 32;
  byKey.Command = "ByKey";
  AddTarget("ByFocus");
  AddTarget("ByKey");
  for (const bool arrow : {false, true}) {
    SCOPED_TRACE(arrow ? "an arrow first" : "no arrow");
    TfrmMain form(host_);
    form.FormShow();
    if (arrow) form.OnNavigate(TNavigation::Down);
    form.OnKeyPress(' ');
    EXPECT_EQ(Menus[static_cast<size_t>(CurrentMenu)].Name, "ByKey");
    CurrentMenu = 0;
  }
}

// A finger: a tap clicks where it lands, on the next tick, however short;
// held, it shows the hover there and clicks once; lifted, it leaves no
// hover behind. It also takes over from the arrows.
TEST_F(FormTest, ATapClicksWhereItLandsAndLeavesNoHoverBehind) {
  struct Case {
    const char* name;
    bool heldOverATick;
    bool focusedFirst;
  } cases[] = {
      {"a tap shorter than a tick", false, false},
      {"a finger held over a tick", true, false},
      {"a tap while the arrows have the focus", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    OneMenu("SetMyTag:1");  // the button at (10, 10), 20 x 10
    TfrmMain form(host_);
    form.FormShow();
    if (c.focusedFirst) form.OnNavigate(TNavigation::Down);
    form.OnTouchDown(15, 15);
    if (c.heldOverATick) {
      form.OnTick();
      EXPECT_EQ(Menus[0].Widgets[0].Tag, 1);
      form.OnTick();  // still held: shown hovered, not clicked again
      Menus[0].Widgets[0].Tag = 0;
      form.OnTick();
      EXPECT_TRUE(Menus[0].Widgets[0].Hovered);
      EXPECT_EQ(Menus[0].Widgets[0].Tag, 0);
    }
    form.OnTouchUp(15, 15);
    if (!c.heldOverATick) {
      form.OnTick();  // the tap lands, and the picture shows it
      EXPECT_EQ(Menus[0].Widgets[0].Tag, 1);
      EXPECT_TRUE(Menus[0].Widgets[0].Hovered);
    }
    form.OnTick();
    EXPECT_FALSE(Menus[0].Widgets[0].Hovered);
    EXPECT_FALSE(MouseDown);
    EXPECT_EQ(FocusedWidget, -1);
    // A finger moving without being down is no touch.
    form.OnTouchMove(15, 15);
    form.OnTick();
    EXPECT_FALSE(Menus[0].Widgets[0].Hovered);
    // The window system's own pointer, left where the finger was, is no
    // pointer resting there; the mouse moving is.
    form.OnMouseMove(15, 15);
    form.OnTick();
    EXPECT_FALSE(Menus[0].Widgets[0].Hovered);
    form.OnMouseMove(16, 15);
    form.OnTick();
    EXPECT_TRUE(Menus[0].Widgets[0].Hovered);
  }
}

// HideCursor=1: the pointer rests unseen wherever it was when the window
// appeared; the place the window system reports for it shows no hover
// until it really moves. A click is the pointer's own and counts where it
// lands.
TEST_F(FormTest, AHiddenPointerShowsNoHoverUntilItReallyMoves) {
  struct Case {
    const char* name;
    bool hidden;
    bool clicked;      // a click at the resting place instead of a move
    bool hoveredFirst; // over the button as the window appears
  } cases[] = {
      {"a shown pointer hovers where it rests", false, false, true},
      {"a hidden pointer does not", true, false, false},
      {"a click at the resting place counts", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    OneMenu("SetMyTag:1");  // the button at (10, 10), 20 x 10
    Config.HideCursor = c.hidden;
    TfrmMain form(host_);
    form.FormShow();
    // Reported again and again at the same place, as on entering the window.
    for (int i = 0; i < 3; ++i) {
      form.OnMouseMove(15, 15);
      form.OnTick();
      EXPECT_EQ(Menus[0].Widgets[0].Hovered, c.hoveredFirst);
    }
    if (c.clicked) {
      form.OnMouseDown(1, 15, 15);
      form.OnTick();
      form.OnMouseUp(1, 15, 15);
      EXPECT_EQ(Menus[0].Widgets[0].Tag, 1);
    } else {
      form.OnMouseMove(17, 14);
    }
    form.OnTick();
    EXPECT_TRUE(Menus[0].Widgets[0].Hovered);
    if (!c.hidden) continue;
    // The window seen again (a started program returned): the pointer rests
    // unseen again, also where it was.
    form.OnShown();
    form.OnMouseMove(17, 14);
    form.OnTick();
    EXPECT_FALSE(Menus[0].Widgets[0].Hovered);
    form.OnMouseMove(18, 14);
    form.OnTick();
    EXPECT_TRUE(Menus[0].Widgets[0].Hovered);
  }
}

// A scrollbar at (100, 100), 200 wide: its stretch runs from 120 to 280. A
// finger that goes down on it drags the value along, held at either end; a
// finger that went down elsewhere, or the mouse, does not.
TEST_F(FormTest, AFingerDragsTheScrollbarItWentDownOn) {
  OneMenu();
  AddWidget(0, "scrollbar", 100, 100, 200, 20);
  TfrmMain form(host_);
  form.FormShow();
  TMenuWidget& bar = Menus[0].Widgets[0];
  form.OnTouchDown(200, 110);
  form.OnTick();
  EXPECT_EQ(bar.Tag, 128);  // the tap itself, from 127.5
  const struct {
    int x;
    uint8_t value;
  } moves[] = {{280, 255}, {400, 255}, {160, 64}, {50, 0}, {119, 0}, {200, 128}};
  for (const auto& m : moves) {
    form.OnTouchMove(m.x, 300);  // off the bar below: the finger still holds it
    EXPECT_EQ(bar.Tag, m.value) << m.x;
  }
  form.OnTouchUp(200, 300);
  form.OnTouchMove(280, 110);
  EXPECT_EQ(bar.Tag, 128);

  form.OnTouchDown(50, 110);  // beside the bar
  form.OnTick();
  form.OnTouchMove(280, 110);
  form.OnTick();
  form.OnTouchUp(280, 110);
  EXPECT_EQ(bar.Tag, 128);

  form.OnMouseDown(1, 200, 110);
  form.OnTick();
  form.OnMouseMove(280, 110);
  form.OnTick();
  form.OnMouseUp(1, 280, 110);
  EXPECT_EQ(bar.Tag, 128);
}

}  // namespace
