// Reloading a menu set that changed on disk: when a reload happens, where it
// lands, and that a failed one (a broken file, or a set that no longer fits
// the memory budget beside the one on screen) changes nothing.
#include "app/watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/config.h"
#include "engine/engine.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "os/file_stamps.h"
#include "base/memory_budget.h"
#include "support/fixtures.h"
#include "support/recorders.h"

namespace fs = std::filesystem;

namespace {

class WatchTest : public TSeamsTest {
protected:
  void SetUp() override {
    TSeamsTest::SetUp();
    WriteBmp24("a.bmp", 40, 30, 0x0000FFu);
    WriteScript("a.bmp", "Exit");
    TakeFileStamps();  // what earlier tests' loads opened is not this set's
    LoadMenus();
    RunState = kRunMenu;
    watch_.Start();
  }
  void TearDown() override {
    SetMemoryBudget(0);
    TSeamsTest::TearDown();
  }
  // Two menus; the second's entry command would end the run if it ran.
  static void WriteScript(const std::string& background, const std::string& secondEntry,
                          const std::string& secondName = "Second") {
    WriteFile("menus.dat", "2\r\nMainMenu\r\na.bmp\r\n\r\n\r\n\r\n0\r\n" + secondName + "\r\n" +
                               background + "\r\n\r\n\r\n" + secondEntry + "\r\n0\r\n");
  }
  // A change the poll cannot miss, however coarse the file times: past the
  // file's time and every time set before, since a rewrite of the same size
  // within one tick of the clock changes nothing else Windows stamps.
  static void Later(const std::string& name) {
    static fs::file_time_type latest{};
    latest = std::max(fs::last_write_time(name), latest) + std::chrono::seconds(2);
    fs::last_write_time(name, latest);
  }

  TTempDir dir_;
  TMenuWatch watch_;
};

TEST_F(WatchTest, AChangedImageReloadsOnTheSameMenuWithoutItsEntryCommand) {
  CurrentMenu = 1;
  Menus[1].Widgets.clear();
  EXPECT_FALSE(watch_.PollNow());  // nothing changed
  WriteBmp24("b.bmp", 40, 30, 0xFF0000u);
  WriteScript("b.bmp", "Exit");
  Later("menus.dat");
  ASSERT_TRUE(watch_.PollNow());
  EXPECT_EQ(CurrentMenu, 1);
  EXPECT_EQ(RunState, kRunMenu);
  ASSERT_NE(Menus[1].Background, nullptr);
  EXPECT_EQ(Menus[1].Background->At(0, 0), 0xFF0000u);
  EXPECT_FALSE(watch_.PollNow());  // the new state is the one watched now
  // A file the new script names is watched too.
  WriteBmp24("b.bmp", 40, 30, 0x00FF00u);
  Later("b.bmp");
  ASSERT_TRUE(watch_.PollNow());
  EXPECT_EQ(Menus[1].Background->At(0, 0), 0x00FF00u);
}

TEST_F(WatchTest, AMenuThatIsGoneLandsOnTheMainMenu) {
  CurrentMenu = 1;
  WriteScript("a.bmp", "", "Renamed");
  Later("menus.dat");
  ASSERT_TRUE(watch_.PollNow());
  EXPECT_EQ(CurrentMenu, MainMenuIndex);
}

TEST_F(WatchTest, NoReloadInsideAWaitOrAfterTheExitWasAsked) {
  Later("a.bmp");
  for (uint8_t state : {kRunEntryWaiting, kRunBackToGame, kRunExit}) {
    RunState = state;
    EXPECT_FALSE(watch_.PollNow());
  }
  RunState = kRunMenu;
  EXPECT_TRUE(watch_.PollNow());
}

TEST_F(WatchTest, AFailedReloadKeepsTheMenusOnScreenAndTheBudget) {
  const TBitmap* shown = Menus[0].Background.get();
  const uint64_t charged = MemoryCharged();
  struct Case {
    const char* name;
    std::function<void()> edit;
  } cases[] = {
      {"a broken script", [] { WriteFile("menus.dat", "x1y\r\n"); }},
      {"a missing image", [] { WriteScript("gone.bmp", ""); }},
      // The new set alone would fit; beside the one on screen it does not.
      {"past the budget beside the old set",
       [&] {
         SetMemoryBudget(charged + charged / 2);
         WriteScript("a.bmp", "");
         Later("menus.dat");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit();
    EXPECT_FALSE(watch_.PollNow());
    EXPECT_EQ(Menus[0].Background.get(), shown);
    EXPECT_EQ(MemoryCharged(), charged);
    EXPECT_FALSE(watch_.PollNow());  // reported once, not on every poll
  }
  SetMemoryBudget(0);
  WriteScript("a.bmp", "");
  Later("menus.dat");
  EXPECT_TRUE(watch_.PollNow());
}

}  // namespace
