// The watcher's view of a menu set's files: what a load opened is stamped as
// it was read, and polling tells every kind of later change from none.
#include "os/file_stamps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "os/data_file.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;

namespace {

// Reading data files adds stamps to a shared list, also for an optional file that was not found,
// and TakeFileStamps hands the list over and empties it. The first test checks the list itself;
// the second gives it to a TFileWatch as the baseline, then makes one change or none. Both drain
// the list before reading, so earlier stamps do not count.
TEST(FileStampsTest, ALoadStampsWhatItOpenedAndWhatItLookedForInVain) {
  TTempDir dir;
  WriteFile("menus.dat", "1\n");
  TakeFileStamps();
  ReadDataFile("menus.dat");
  EXPECT_FALSE(ReadOptionalDataFile("data/Main.mn", "data\\Main.mn"));
  const std::vector<TFileStamp> stamps = TakeFileStamps();
  ASSERT_EQ(stamps.size(), 2u);
  EXPECT_EQ(stamps[0], StampFile("menus.dat"));
  EXPECT_TRUE(stamps[0].Exists);
  EXPECT_EQ(stamps[1].Path, "data/Main.mn");
  EXPECT_FALSE(stamps[1].Exists);
  EXPECT_TRUE(TakeFileStamps().empty());
}

TEST(FileStampsTest, PollingSeesEveryKindOfChangeAndNothingElse) {
  const auto later = [](const std::string& name) {
    // The rewrite keeps the size at 4 bytes, so the time must differ, even where timestamps are
    // coarse.
    fs::last_write_time(name, fs::last_write_time(name) + std::chrono::seconds(2));
  };
  struct Case {
    const char* name;
    std::function<void()> change;  // empty: none
    bool changed;
  } cases[] = {
      {"nothing", {}, false},
      {"read only", [] { ReadDataFile("back.bmp"); }, false},
      {"written, same size", [&] { WriteFile("back.bmp", "BM-2"); later("back.bmp"); }, true},
      {"grown", [] { WriteFile("back.bmp", "BM-1 and more"); }, true},
      {"replaced by a rename",
       [&] {
         WriteFile("new.bmp", "BM-1");
         // With size (4 bytes) and time both equal, only the file's identity can reveal the
         // replacement.
         fs::last_write_time("new.bmp", fs::last_write_time("back.bmp"));
         fs::rename("new.bmp", "back.bmp");
       },
       true},
      {"removed", [] { fs::remove("back.bmp"); }, true},
      {"created where nothing was", [] { WriteFile("data/Main.mn", ""); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    WriteFile("back.bmp", "BM-1");
    TakeFileStamps();
    ReadDataFile("back.bmp");
    // The missing file joins the baseline too, so creating it later counts as a change.
    ReadOptionalDataFile("data/Main.mn", "data\\Main.mn");
    TFileWatch watch;
    watch.Reset(TakeFileStamps());
    if (c.change) c.change();
    EXPECT_EQ(watch.Changed(), c.changed);
  }
}

}  // namespace
