// The main window against a recording window host and recording seams:
// presentation set-up, the tick's order, the exit path and input mapping.
#include "app/form_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "bitmap/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "menu/model.h"
#include "platform/paths.h"
#include "platform/seams.h"
#include "threads/threads.h"

namespace fs = std::filesystem;

namespace {

struct PresentCall {
  int x, y, w, h;
  uint32_t topLeft;
};

class RecordingHost final : public TWindowHost {
public:
  int windowWidth = 0, windowHeight = 0;
  int left = -999, top = -999;
  bool borderless = false, shown = false;
  TWindowState state = TWindowState::Normal;
  int closes = 0;
  std::vector<PresentCall> presents;
  // Size reported for the maximised window (the screen, without a manager).
  int maxWidth = 0, maxHeight = 0;

  void SetClientSize(int width, int height) override {
    windowWidth = width + 6;  // a frame of 3 pixels each side
    windowHeight = height + 25;
  }
  void SetColor(uint32_t) override {}
  void SetBorderless(bool b) override { borderless = b; }
  void SetState(TWindowState s) override { state = s; }
  void GetWindowSize(int& width, int& height) override {
    width = state == TWindowState::Maximized ? maxWidth : windowWidth;
    height = state == TWindowState::Maximized ? maxHeight : windowHeight;
  }
  void SetPosition(int l, int t) override {
    left = l;
    top = t;
  }
  void SetCaption(const std::string&) override {}
  void Show() override { shown = true; }
  void Close() override { ++closes; }
  void Present(const TBitmap& image, int x, int y, int w, int h) override {
    presents.push_back({x, y, w, h, image.Pixels.empty() ? 0u : image.Pixels[0]});
  }
};

class RecordingDisplay final : public TDisplay {
public:
  int width = 1024, height = 768;
  std::vector<std::pair<int, int>> modes;
  int ScreenWidth() override { return width; }
  int ScreenHeight() override { return height; }
  void SetDisplayMode(int w, int h) override { modes.emplace_back(w, h); }
};

class CountingAudio final : public TAudio {
public:
  int frees = 0;
  bool Init() override { return true; }
  void Free() override { ++frees; }
  uint32_t StreamCreateFile(const std::string&, bool) override { return 0; }
  bool StreamFree(uint32_t) override { return false; }
  bool ChannelPlay(uint32_t, bool) override { return false; }
  bool ChannelStop(uint32_t) override { return false; }
};

// A pump that runs whatever the test wants inside a wait, and a clock that
// moves on by 10 ms at each reading.
class ScriptedPump final : public TMessagePump, public TClock {
public:
  std::function<void()> onPump;
  uint32_t now = 0;
  void ProcessMessages() override {
    if (onPump) onPump();
  }
  void WaitMessage(uint32_t) override {}
  uint32_t GetTickCount() override { return now += 10; }
};

class FormTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = Platform();
    Platform().Display = &display_;
    Platform().Audio = &audio_;
    Platform().Pump = &pump_;
    Platform().Clock = &pump_;
    SetDialogsEnabled(false);
    dir_ = fs::temp_directory_path() / ("menushell_form_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    SetExeDir(dir_.string());
    Config = TConfig{};
    FreeMenus();
    CurrentMenu = MainMenuIndex = LastMenu = 0;
    RunState = 0;
    FrameCount = 0;
    MouseX = MouseY = 0;
    MouseDown = false;
    Scale = 1;
    StretchRect = TRect{};
    SavedWidth = SavedHeight = 0;
  }
  void TearDown() override {
    Platform() = saved_;
    SetDialogsEnabled(true);
    fs::remove_all(dir_);
    SetExeDir("");
    FreeMenus();
  }

  // One menu with a red background and, optionally, a button at (10, 10)
  // of 20 x 10 that runs the given command.
  void OneMenu(const std::string& command = "") {
    CreateBackBuffer(Config.ScreenWidth, Config.ScreenHeight);
    TMenus& menu = Menus.emplace_back();
    menu.Name = "MainMenu";
    menu.Background = std::make_shared<TBitmap>(Config.ScreenWidth, Config.ScreenHeight, 0xFF0000u);
    if (!command.empty()) {
      TMenuWidget& w = menu.Widgets.emplace_back();
      w.Kind = "button";
      w.X = 10;
      w.Y = 10;
      w.Width = 20;
      w.Height = 10;
      w.Normal = w.Hover = std::make_shared<TBitmap>(20, 10, 0x00FF00u);
      w.Command = command;
    }
  }

  TPlatform saved_{};
  RecordingHost host_;
  RecordingDisplay display_;
  CountingAudio audio_;
  ScriptedPump pump_;
  fs::path dir_;
};

struct ShowCase {
  const char* name;
  bool full, max, fit;
  int screenW, screenH, bufferW, bufferH;
  uint8_t scale;
  TRect rect;
};

TEST_F(FormTest, FormShowSetsUpEachPresentationMode) {
  const ShowCase cases[] = {
      {"maximised, fit, 1366 x 768 with 641 x 480", false, true, true, 1366, 768, 641, 480, 1,
       {362, 144, 1003, 624}},
      {"maximised, fit, 1920 x 1080 with 640 x 480", false, true, true, 1920, 1080, 640, 480, 2,
       {320, 60, 1600, 1020}},
      {"maximised, fit, screen smaller than the buffer", false, true, true, 800, 600, 1024, 480, 0,
       {400, 300, 400, 300}},
      {"maximised without fit keeps scale 1, no rectangle", false, true, false, 1920, 1080, 640,
       480, 1, {0, 0, 0, 0}},
      {"windowed", false, false, false, 1920, 1080, 640, 480, 1, {0, 0, 0, 0}},
      {"full screen and maximised: full screen wins", true, true, true, 1920, 1080, 640, 480, 1,
       {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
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
    EXPECT_EQ(StretchRect.Left, c.rect.Left);
    EXPECT_EQ(StretchRect.Top, c.rect.Top);
    EXPECT_EQ(StretchRect.Right, c.rect.Right);
    EXPECT_EQ(StretchRect.Bottom, c.rect.Bottom);
    EXPECT_TRUE(form.Timer.Enabled);
    EXPECT_TRUE(host_.shown);
    EXPECT_EQ(RunState, 2);
    TearDown();
  }
}

TEST_F(FormTest, WindowedCentresAndClampsANegativeCorner) {
  Config.ScreenWidth = 640;
  Config.ScreenHeight = 480;
  host_.SetClientSize(640, 480);  // outer 646 x 505
  display_.width = 1024;
  display_.height = 768;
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
  EXPECT_EQ(SavedWidth, 1920);
  EXPECT_EQ(SavedHeight, 1080);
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
  form.OnTick();
  ASSERT_EQ(host_.presents.size(), 1u);
  EXPECT_EQ(host_.presents[0].x, 0);
  EXPECT_EQ(host_.presents[0].w, 640);
  EXPECT_EQ(host_.presents[0].topLeft, 0xFF0000u);
  EXPECT_EQ(FrameCount, 1);

  FrameCount = 31999;
  form.OnTick();
  EXPECT_EQ(FrameCount, 0);
}

TEST_F(FormTest, PresentationFollowsTheMode) {
  struct Case {
    const char* name;
    bool full, max, fit;
    PresentCall expected;
  } cases[] = {
      {"windowed 1:1 at the origin", false, false, false, {0, 0, 640, 480, 0}},
      {"maximised, centred by truncation", false, true, false, {(1366 - 640) / 2, (768 - 480) / 2, 640, 480, 0}},
      {"maximised and fitted into the rectangle", false, true, true, {43, 0, 1280, 960, 0}},
      {"full screen wins over maximised", true, true, true, {0, 0, 640, 480, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Config.FullScreen = c.full;
    Config.MaxScreen = c.max;
    Config.FitScreen = c.fit;
    display_.width = host_.maxWidth = c.fit ? 1366 : 1366;
    display_.height = host_.maxHeight = c.fit ? 960 : 768;
    OneMenu();
    TfrmMain form(host_);
    form.FormShow();
    host_.presents.clear();
    form.OnTick();
    ASSERT_EQ(host_.presents.size(), 1u);
    const auto& p = host_.presents[0];
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.w, c.expected.w);
    EXPECT_EQ(p.h, c.expected.h);
    TearDown();
  }
}

TEST_F(FormTest, ExitClickedInATickRendersNothingAndShutsDownOnce) {
  OneMenu("Exit");
  TfrmMain form(host_);
  form.FormShow();
  std::fill(BackBuffer.Bitmap->Pixels.begin(), BackBuffer.Bitmap->Pixels.end(), 0x123456u);
  MouseX = 15;
  MouseY = 15;
  MouseDown = true;
  form.OnTick();
  EXPECT_TRUE(host_.presents.empty());
  EXPECT_EQ(FrameCount, 0);
  EXPECT_FALSE(form.Timer.Enabled);
  EXPECT_EQ(audio_.frees, 1);
  EXPECT_TRUE(Menus.empty());
  EXPECT_EQ(BackBuffer.Bitmap, nullptr);
  EXPECT_TRUE(fs::exists(dir_ / "config.cfg"));
  EXPECT_GE(host_.closes, 1);

  // A tick that still arrives finds the timer off and does nothing more.
  form.OnTick();
  EXPECT_EQ(audio_.frees, 1);
}

TEST_F(FormTest, ExitTakenByANestedTickShutsDownOnce) {
  OneMenu("Waiting");
  TMenus& waiting = Menus.emplace_back();
  waiting.Name = "Waiting";
  waiting.Background = std::make_shared<TBitmap>(640, 480, 0x0000FFu);
  waiting.EnterCommand = "WaitAndGoToNext:100";
  TfrmMain form(host_);
  form.FormShow();
  int nested = 0;
  pump_.onPump = [&] {
    // A close asked for while the entry command waits; the next tick,
    // nested in the wait, takes the exit path.
    if (nested++ == 0) {
      form.OnCloseRequest();
      form.OnTick();
    }
  };
  MouseX = 15;
  MouseY = 15;
  MouseDown = true;
  form.OnTick();  // dispatches the click, which waits inside EnterMenu
  EXPECT_EQ(audio_.frees, 1);
  EXPECT_EQ(host_.closes, 2);  // by the nested tick and by the resumed one
  EXPECT_TRUE(host_.presents.empty());
  EXPECT_EQ(FrameCount, 0);
}

class RecordingDialogs final : public TDialogs {
public:
  std::vector<std::string> errors;
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&, const std::string& text) override { errors.push_back(text); }
};

TEST_F(FormTest, FailedConfigWriteIsReportedAndShutdownGoesOn) {
  RecordingDialogs dialogs;
  Platform().Dialogs = &dialogs;
  SetDialogsEnabled(true);
  fs::create_directories(dir_ / "config.cfg" / "in the way");
  OneMenu("Exit");
  TfrmMain form(host_);
  form.FormShow();
  MouseX = MouseY = 15;
  MouseDown = true;
  form.OnTick();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0], "Unable to write to " + (dir_ / "config.cfg").string() + ".");
  EXPECT_EQ(BackBuffer.Bitmap, nullptr);
  EXPECT_TRUE(Menus.empty());
  EXPECT_GE(host_.closes, 1);
}

TEST_F(FormTest, ExitEntryCommandOfTheMainMenuIsNotLost) {
  OneMenu();
  Menus[0].EnterCommand = "Exit";
  TfrmMain form(host_);
  form.FormShow();
  EXPECT_EQ(RunState, 3);
  form.OnTick();
  EXPECT_EQ(audio_.frees, 1);
  EXPECT_TRUE(host_.presents.empty());
}

TEST_F(FormTest, CloseRequestWithoutTimerClosesAtOnce) {
  TfrmMain form(host_);
  form.OnCloseRequest();
  EXPECT_EQ(RunState, 3);
  EXPECT_EQ(host_.closes, 1);
}

TEST_F(FormTest, MouseMappingInTheMaximisedModeRoundsHalvesToEven) {
  Config.MaxScreen = true;
  Config.ScreenWidth = 639;
  Config.ScreenHeight = 480;
  display_.width = 1366;  // difference 727: offset Round(363.5) = 364
  display_.height = 768;
  TfrmMain form(host_);
  form.FormMouseDown(400, 300);
  EXPECT_TRUE(MouseDown);
  EXPECT_EQ(MouseX, 400 - 364);
  EXPECT_EQ(MouseY, 300 - 144);
  form.FormMouseUp();
  EXPECT_FALSE(MouseDown);

  Config.MaxScreen = false;
  form.FormMouseMove(-5, 700);
  EXPECT_EQ(MouseX, -5);
  EXPECT_EQ(MouseY, 700);
}

}  // namespace
