// ResetSharedState against a fresh process: every global is given a value
// other than the one it starts with, the reset runs, and the description of
// all shared state must then read as it did before this process ran a test.
#include "support/shared_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/form_main.h"
#include "app/options.h"
#include "base/errors.h"
#include "base/memory_budget.h"
#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "engine/ini_file.h"
#include "engine/music.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/launch.h"
#include "menu/model.h"
#include "menu/renderer.h"
#include "menu/spoken_focus.h"
#include "os/file_stamps.h"
#include "os/paths.h"
#include "seams/seams.h"
#include "support/fixtures.h"
#include "support/recorders.h"
#include "text/text_render.h"

namespace {

// The description as this process had it before its first test. Global
// environments are set up before any test runs, whether the process runs
// them all or, under ctest, one; a repeated run keeps the first one taken.
std::string& FreshDescription() {
  static std::string description;
  return description;
}

class TFreshStateEnvironment final : public ::testing::Environment {
public:
  void SetUp() override {
    if (FreshDescription().empty()) FreshDescription() = DescribeSharedState();
  }
};

[[maybe_unused]] ::testing::Environment* const kFreshState =
    ::testing::AddGlobalTestEnvironment(new TFreshStateEnvironment);

using TValues = std::vector<std::pair<std::string, std::string>>;

// "name=value" lines as pairs, in order.
TValues Values(const std::string& description) {
  TValues values;
  size_t start = 0;
  for (size_t end; (end = description.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = description.substr(start, end - start);
    const size_t equals = line.find('=');
    values.emplace_back(line.substr(0, equals),
                        equals == std::string::npos ? "" : line.substr(equals + 1));
  }
  return values;
}

std::vector<std::string> Names(const TValues& values) {
  std::vector<std::string> names;
  for (const auto& [name, value] : values) names.push_back(name);
  return names;
}

// A shell whose started program fails the first look at it.
class TThrowingLaunchShell final : public TShell {
public:
  class TProgram final : public TLaunched {
  public:
    bool Running() override { throw std::runtime_error("lost the program"); }
  };
  void Open(const std::string&) override {}
  std::unique_ptr<TLaunched> Launch(const std::string&) override {
    return std::make_unique<TProgram>();
  }
};

void IgnoreCaption(const std::string&) {}
void IgnoreTemporary(const std::string&) {}

// Gives every global a value other than the one a process starts with, room
// by room, each through what the program itself does where it can. A global
// added to a room belongs in that room's reset, in its description, and
// here, or the test below fails.
void DirtyEveryGlobal(const TTempDir& dir) {
  // base
  SetMemoryBudget(uint64_t{1} << 30);
  ChargeMemory(1);

  // os: a folder for the executable's directory, a file stamp waiting
  SetExeDir(dir.Path());
  SetShownFolder("elsewhere");
  RecordFileStamp(StampFile("config.cfg"));

  // engine: a config.cfg that is a folder cannot be read, and a write into
  // a folder that does not exist fails.
  std::filesystem::create_directory("config.cfg");
  LoadConfig("config.cfg");
  EXPECT_THROW(SaveConfig("missing/config.cfg"), EError);
  const std::string configText = "[PARAMS]\r\nKiosk=yes\r\n";
  TakeConfigText(configText, TIniText(configText));
  SetCaptionSink(IgnoreCaption);
  SetBeforeReplaceHook(IgnoreTemporary);
  Config.ScreenWidth = 64;
  Config.ScreenHeight = 48;
  Config.FullScreen = Config.MaxScreen = Config.FitScreen = true;
  Config.MenuFileName = "other.dat";
  Config.BackgroundColor = "clRed";
  Config.IdleSeconds = 30;
  Config.IdleMenu = "Attract";
  Config.Kiosk = Config.HideCursor = Config.Speak = true;
  RunState = kRunMenu;
  Scale = 2;
  Stream = 9;

  // seams, after LoadConfig, which sets the title
  SetDialogsEnabled(false);
  ApplicationTitle() = "Dirty";

  // back_buffer and menu: a menu with every bitmap the renderer remembers,
  // composed, and composed again where its picture moved on
  CreateBackBuffer(8, 6);
  FreeMenus();  // the menus' generation moves on
  AddMenu("First");
  const int32_t menu = AddMenu("Second");
  Menus[1].Background = std::make_shared<TBitmap>(8, 6, 0x102030u);
  Menus[1].CheckOn = std::make_shared<TBitmap>(2, 2, 0xFFFFFFu);
  Menus[1].CheckOff = std::make_shared<TBitmap>(2, 2, 0x000000u);
  // Two frames that differ in one pixel: the second composition compares
  // them and draws that pixel.
  TMenuWidget& picture = AddWidget(menu, "picture", 0, 0, 2, 2);
  picture.Normal = std::make_shared<TBitmap>(4, 2, 0x405060u);
  picture.Normal->Row(0)[2] = 0xFFFFFFu;
  CurrentMenu = menu;
  MainMenuIndex = menu;
  LastMenu = menu;
  FocusedWidget = 0;
  MouseX = 5;
  MouseY = 6;
  MouseDown = true;
  EXPECT_TRUE(RenderMenu());
  EXPECT_TRUE(RenderMenu());
  // a place spoken of (by the default seam, which says nothing)
  Menus[1].Widgets[0].Caption = "Hi";
  SpeakChangedPlace();

  // A started program's wait that an error left: the menu stays aside.
  {
    TThrowingLaunchShell shell;
    TShell* const saved = Platform().Shell;
    Platform().Shell = &shell;
    EXPECT_THROW((void)ExecAndReturn("game"), std::runtime_error);
    Platform().Shell = saved;
    EXPECT_TRUE(SteppedAside());
  }
  // the frame counter
  FrameCount = 7;

  // text: a caption opens the fonts
  TBitmap caption(20, 20, 0u);
  DrawCaption(caption, TTextStyle{}, "A");
  ReportNoFont("NoSuchFace");

  // app
  Options.Dialogs = false;
  Options.Folder = "set";
  Options.Menu = "Other";
  Options.ExitAfterFrames = 5;
  Options.Check = true;
  Options.Screenshot = "out.png";
  Options.Ticks = 3;
  Options.Watch = true;
  Options.ScreenshotAll = "pictures";
  Options.States.Hovered = {1};
  Options.States.Focused = 2;
  Options.States.Checked = {3};
}

TEST(SharedStateTest, ResetPutsEveryGlobalBackAsAFreshProcessHasIt) {
  const TValues fresh = Values(FreshDescription());
  ASSERT_FALSE(fresh.empty());
  TTempDir dir;

  DirtyEveryGlobal(dir);
  const TValues dirty = Values(DescribeSharedState());
  ASSERT_EQ(Names(dirty), Names(fresh));
  for (size_t i = 0; i < fresh.size(); ++i)
    EXPECT_NE(dirty[i].second, fresh[i].second)
        << dirty[i].first << " still has its first value: give it another in DirtyEveryGlobal";

  ResetSharedState();
  const TValues reset = Values(DescribeSharedState());
  ASSERT_EQ(Names(reset), Names(fresh));
  for (size_t i = 0; i < fresh.size(); ++i)
    EXPECT_EQ(reset[i].second, fresh[i].second)
        << reset[i].first << " is not put back: its room's reset misses it";
}

}  // namespace
