// Reloading a menu set that changed on disk: when a reload happens, where it
// lands, and that a failed one (a broken file, or a set that no longer fits
// the memory budget beside the one on screen) changes nothing.
#include "app/watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/config.h"
#include "engine/engine.h"
#include "menu/interaction.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "os/file_stamps.h"
#include "os/os.h"
#include "base/memory_budget.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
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
    WriteFile("menus.dat", ScriptText({{"MainMenu", "a.bmp", "", "", ""},
                                       {secondName, background, "", "", secondEntry}}));
  }
  // Menus of those names, each with the background a.bmp and no widget,
  // the first the main menu unless another is named "MainMenu".
  static std::string Script(const std::vector<std::string>& names) {
    std::vector<TMenuRecord> menus;
    for (const std::string& name : names) menus.push_back({name, "a.bmp", "", "", ""});
    return ScriptText(menus);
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

// The way back survives a reload: "PreviousMenu" leads where it led before,
// by name, however the menus moved; a name that is gone leads to the main
// menu. Before, it re-entered the menu on screen.
TEST_F(WatchTest, AReloadKeepsTheWayBackByName) {
  struct TCase {
    const char* Name;
    std::string NewScript;  // the new menus.dat
    const char* Shown;   // the menu on screen after the reload
    const char* Back;    // where PreviousMenu then leads
  } cases[] = {
      {"the same set", Script({"MainMenu", "Options"}), "Options", "MainMenu"},
      {"menus moved", Script({"Intro", "Options", "Credits", "MainMenu"}), "Options", "MainMenu"},
      {"the menu on screen is gone", Script({"MainMenu", "Settings"}), "MainMenu", "MainMenu"},
      {"the way back is gone", Script({"Home", "Options", "MainMenu2"}), "Options", "Home"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("menus.dat", Script({"MainMenu", "Options"}));
    Later("menus.dat");
    ASSERT_TRUE(watch_.PollNow());
    // Main menu, then Options as a click enters it.
    ASSERT_EQ(EnterMenu(FindMenu(Menus, "Options")), TMenusAfter::Same);
    ASSERT_EQ(Menus[static_cast<size_t>(LastMenu)].Name, "MainMenu");

    WriteFile("menus.dat", c.NewScript);
    Later("menus.dat");
    ASSERT_TRUE(watch_.PollNow());
    EXPECT_EQ(Menus[static_cast<size_t>(CurrentMenu)].Name, c.Shown);
    Menus[static_cast<size_t>(CurrentMenu)].Widgets.push_back(TMenuWidget{});
    Menus[static_cast<size_t>(CurrentMenu)].Widgets.back().Kind = TWidgetKind::Button;
    Menus[static_cast<size_t>(CurrentMenu)].Widgets.back().Command = "PreviousMenu";
    const int32_t last = static_cast<int32_t>(Menus[static_cast<size_t>(CurrentMenu)].Widgets.size()) - 1;
    ASSERT_EQ(RunWidgetCommand(CurrentMenu, last), TMenusAfter::Same);
    EXPECT_EQ(Menus[static_cast<size_t>(CurrentMenu)].Name, c.Back);
  }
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

#ifndef _WIN32
// A reload that fails says so in the order of the files and their lines,
// as --check does, whatever order the reading found the problems in (a
// menu's text file is looked at after its record).
TEST_F(WatchTest, AFailedReloadReportsInLineOrder) {
  WriteFile("data/Second.mn", "");
  WriteFile("data/second.mn", "");
  WriteScript("gone.bmp", "");
  Later("menus.dat");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(watch_.PollNow());
  const std::string said = ::testing::internal::GetCapturedStderr();
  const size_t clash = said.find("menus.dat:8: warning: '\\data\\Second.mn' could stand for");
  const size_t missing = said.find("menus.dat:9: error: Cannot open file gone.bmp");
  ASSERT_NE(clash, std::string::npos) << said;
  ASSERT_NE(missing, std::string::npos) << said;
  EXPECT_LT(clash, missing) << said;
}

// Content swapped in whole, as deployment tools do: a link turned to a new
// folder, or a new folder renamed into the old one's place. The name the set
// was started by names another folder now: that one is entered and loaded,
// on the menu of the same name; one that fails to load keeps the last good
// menus until it is mended.
TEST_F(WatchTest, AFolderSwappedUnderItsNameIsLoaded) {
  const fs::path root = fs::path(dir_.Path()) / "deploy";
  const auto makeSet = [&](const std::string& name, uint32_t colour, bool broken = false) {
    const fs::path folder = root / name;
    WriteBmp24((folder / "a.bmp").string(), 40, 30, colour);
    WriteFile((folder / "menus.dat").string(),
              broken ? "x1y\r\n" : Script({"MainMenu", "Options"}));
    return folder;
  };
  struct Case {
    const char* name;
    bool link;  // the name is a link turned to the new folder; else a folder renamed into place
  } cases[] = {{"a link turned", true}, {"a folder renamed into place", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    const fs::path named = root / "current";
    if (c.link) {
      fs::create_directory_symlink(makeSet("v1", 0x0000FFu), named);
    } else {
      fs::rename(makeSet("v1", 0x0000FFu), named);
    }
    ASSERT_TRUE(OsSetCurrentFolder(named.string()));
    TakeFileStamps();
    LoadMenus();
    ASSERT_EQ(EnterMenu(1), TMenusAfter::Same);
    std::string entered;
    watch_.Start(named.string(), [&](const std::string& folder) {
      entered = folder;
      return OsSetCurrentFolder(folder);
    });
    EXPECT_FALSE(watch_.PollNow());

    // A broken set first: the menus on screen stay.
    const fs::path broken = makeSet("v2", 0x00FF00u, true);
    if (c.link) {
      fs::remove(named);
      fs::create_directory_symlink(broken, named);
    } else {
      fs::rename(named, root / "old");
      fs::rename(broken, named);
    }
    EXPECT_FALSE(watch_.PollNow());
    EXPECT_EQ(entered, named.string());
    EXPECT_EQ(Menus[1].Background->At(0, 0), 0x0000FFu);

    // Mended where it lies: loaded, on the same menu.
    WriteFile("menus.dat", Script({"MainMenu", "Options"}));
    Later("menus.dat");
    ASSERT_TRUE(watch_.PollNow());
    EXPECT_EQ(CurrentMenu, 1);
    EXPECT_EQ(Menus[1].Background->At(0, 0), 0x00FF00u);
    EXPECT_FALSE(watch_.PollNow());
    ASSERT_TRUE(OsSetCurrentFolder(dir_.Path()));
  }
}
#endif

}  // namespace
