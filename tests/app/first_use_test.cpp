// The folder a run without one on the command line uses: the binary's own
// when it holds its menu script, else the user's copy of the installed demo,
// made once and never replaced.
#include "app/first_use.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/fixtures.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

using TFiles = std::vector<std::pair<std::string, std::string>>;

// An installation below prefix/ (bin/ and share/menushell/demo) and a home.
class FirstUseCopyTest : public ::testing::Test {
protected:
  std::string At(const std::string& name) const { return dir_.Path() + "/" + name; }
  void Write(const TFiles& files) const {
    for (const auto& [name, bytes] : files) WriteFile(At(name), bytes);
  }
  // The file in data/ lets the tests see that subfolders are copied too. bin/ stays empty, so the
  // binary's own folder never qualifies as a set, and home is not created, so a copy has to make
  // the whole path to it.
  void Install() const {
    Write({{"prefix/share/menushell/demo/menus.dat", "1\r\nMainMenu\r\n"},
           {"prefix/share/menushell/demo/config.cfg", "[PARAMS]\r\nTitle=demo\r\n"},
           {"prefix/share/menushell/demo/data/MainMenu.mn", "caption\r\n"}});
    fs::create_directories(At("prefix/bin"));
  }
  TStartFolder Choose(const std::string& given, const TUserEnvironment& env) const {
    return ChooseStartFolder(given, At("prefix/bin"), env);
  }
  // The empty second field counts as an unset XDG_DATA_HOME, which sends the copy below
  // home/.local/share.
  TUserEnvironment Home() const { return {At("home"), ""}; }

  TTempDir dir_;
};

// Each case builds an installation in a fresh folder, chooses once and compares folder and error.
// An empty folder has two meanings that the error tells apart: without an error the binary's own
// folder is used, with one there is no folder to use.
TEST(StartFolderTest, ChoosesTheFolderOrTellsWhyThereIsNone) {
  struct Case {
    const char* name;
    bool installed;
    TFiles files;            // written below the temporary folder first
    const char* given;
    const char* home;        // relative to the temporary folder; nullptr: unset
    const char* dataHome;    // as it is; nullptr: unset
    const char* folder;      // relative to the temporary folder; "": none
    const char* error;       // a part of the message; "": no error
  } cases[] = {
      {"a folder given is used as it is", false, {}, "/some/set", nullptr, nullptr, "/some/set", ""},
      {"the binary's folder holds menus.dat", true, {{"prefix/bin/menus.dat", "1\r\n"}}, "",
       "home", nullptr, "", ""},
      {"the binary's config names its script", true,
       {{"prefix/bin/config.cfg", "[PARAMS]\r\nMenuFileName=Shell\\Start.DAT\r\n"},
        {"prefix/bin/shell/start.dat", "1\r\n"}},
       "", "home", nullptr, "", ""},
      {"a script other than the one the config names does not count", true,
       {{"prefix/bin/config.cfg", "[PARAMS]\r\nMenuFileName=other.dat\r\n"},
        {"prefix/bin/menus.dat", "1\r\n"}},
       "", "home", nullptr, "home/.local/share/menushell/demo", ""},
      {"a folder named like the script does not count", true, {{"prefix/bin/menus.dat/x", ""}},
       "", "home", nullptr, "home/.local/share/menushell/demo", ""},
      {"no XDG_DATA_HOME: below ~/.local/share", true, {}, "", "home", nullptr,
       "home/.local/share/menushell/demo", ""},
      {"an empty XDG_DATA_HOME is unset", true, {}, "", "home", "",
       "home/.local/share/menushell/demo", ""},
      {"a relative XDG_DATA_HOME is ignored", true, {}, "", "home", "data",
       "home/.local/share/menushell/demo", ""},
      {"nothing installed", false, {}, "", "home", nullptr, "",
       "no demo installed in {root}/prefix/share/menushell/demo; give a menu set folder"},
      {"no HOME", true, {}, "", nullptr, nullptr, "", "HOME is not set"},
      {"the data folder is a file", true, {{"blocked", "x"}}, "", "home", "{root}/blocked", "",
       "cannot copy the demo from {root}/prefix/share/menushell/demo to "
       "{root}/blocked/menushell/demo ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One folder per case, since a copy made by an earlier case would be found and used by the
    // next.
    TTempDir dir;
    const auto expand = [&](std::string text) {
      // Replaces every {root}, six characters long, and searches again from the start; this ends
      // because the temporary path does not contain the marker itself.
      for (auto at = text.find("{root}"); at != std::string::npos; at = text.find("{root}"))
        text.replace(at, 6, dir.Path());
      return text;
    };
    const auto at = [&](const std::string& name) { return dir.Path() + "/" + name; };
    if (c.installed) {
      WriteFile(at("prefix/share/menushell/demo/menus.dat"), "1\r\n");
      WriteFile(at("prefix/share/menushell/demo/config.cfg"), "[PARAMS]\r\n");
    }
    // Needed for the cases that write nothing into it. The case with menus.dat/x relies on
    // WriteFile making the parent folders, which turns menus.dat into a folder.
    fs::create_directories(at("prefix/bin"));
    for (const auto& [name, bytes] : c.files) WriteFile(at(name), bytes);
    // A null pointer in the case leaves the field at its default, which is how an unset variable
    // is passed.
    TUserEnvironment env;
    if (c.home) env.Home = at(c.home);
    // Expanded rather than put below the temporary folder: the relative value "data" must reach
    // the code as relative to be ignored.
    if (c.dataHome) env.XdgDataHome = expand(c.dataHome);

    const TStartFolder start = ChooseStartFolder(c.given, at("prefix/bin"), env);

    // Empty and absolute expectations stand as they are; "home/.local/share/menushell/demo"
    // becomes a path below this case's folder.
    const std::string folder = c.folder[0] == '\0' || c.folder[0] == '/' ? c.folder : at(c.folder);
    EXPECT_EQ(start.Folder, folder);
    if (c.error[0] == '\0') {
      EXPECT_EQ(start.Error, "");
    } else {
      // Only a part is compared, because the copy error ends in a reason in parentheses that the
      // table leaves open.
      EXPECT_NE(start.Error.find(expand(c.error)), std::string::npos) << start.Error;
    }
    // A folder given on the command line is passed through unchecked, and /some/set need not
    // exist; only a chosen copy must hold the script.
    if (!start.Folder.empty() && start.Folder != c.given) {
      EXPECT_TRUE(fs::is_regular_file(start.Folder + "/menus.dat"));
    }
    // Nothing is left half made beside the copy.
    if (fs::is_directory(at("home/.local/share/menushell"))) {
      for (const auto& entry : fs::directory_iterator(at("home/.local/share/menushell")))
        EXPECT_EQ(entry.path().filename(), "demo");
    }
  }
}

// An absolute XDG_DATA_HOME wins over HOME, so nothing may appear below home/.local.
TEST_F(FirstUseCopyTest, CopiesTheWholeDemoIntoTheDataFolder) {
  Install();
  const TStartFolder start = Choose("", {At("home"), At("data")});
  ASSERT_EQ(start.Error, "");
  EXPECT_EQ(start.Folder, At("data/menushell/demo"));
  EXPECT_EQ(Slurp(At("data/menushell/demo/menus.dat")), "1\r\nMainMenu\r\n");
  EXPECT_EQ(Slurp(At("data/menushell/demo/config.cfg")), "[PARAMS]\r\nTitle=demo\r\n");
  EXPECT_EQ(Slurp(At("data/menushell/demo/data/MainMenu.mn")), "caption\r\n");
  EXPECT_FALSE(fs::exists(At("home/.local")));
}

TEST_F(FirstUseCopyTest, ACopyCutShortLeavesNothingBehind) {
  Install();
  // A link to nothing cannot be copied as a file, so the copy fails even for root, whom a file
  // without read permission would not stop.
  fs::create_symlink("nowhere", At("prefix/share/menushell/demo/zz.bmp"));
  const TStartFolder failed = Choose("", Home());
  EXPECT_EQ(failed.Folder, "");
  // rfind with position 0 matches only at the very start, so this checks how the message begins
  // and leaves the reason after the parenthesis open.
  EXPECT_EQ(failed.Error.rfind("cannot copy the demo from " + At("prefix/share/menushell/demo") +
                                   " to " + At("home/.local/share/menushell/demo") + " (",
                               0),
            0u)
      << failed.Error;
  // The parent folder was made, but neither a demo nor a partial copy is in it. A partial demo
  // folder would pass for the user's own copy on the next run and never be completed.
  EXPECT_TRUE(fs::is_empty(At("home/.local/share/menushell")));
  // The next run makes the copy afresh.
  fs::remove(At("prefix/share/menushell/demo/zz.bmp"));
  EXPECT_EQ(Choose("", Home()).Folder, At("home/.local/share/menushell/demo"));
  EXPECT_TRUE(fs::is_regular_file(At("home/.local/share/menushell/demo/data/MainMenu.mn")));
}

TEST_F(FirstUseCopyTest, AnExistingCopyIsTheUsersAndIsNeverTouched) {
  Install();
  // The copy holds a config.cfg and no menus.dat, so the folder's existence alone must be enough
  // for it to count.
  Write({{"home/.local/share/menushell/demo/config.cfg", "[PARAMS]\r\nTitle=mine\r\n"}});
  for (int run = 0; run < 2; ++run) {
    const TStartFolder start = Choose("", Home());
    EXPECT_EQ(start.Error, "");
    EXPECT_EQ(start.Folder, At("home/.local/share/menushell/demo"));
  }
  EXPECT_EQ(Slurp(At("home/.local/share/menushell/demo/config.cfg")), "[PARAMS]\r\nTitle=mine\r\n");
  // Files the user removed stay removed.
  EXPECT_FALSE(fs::exists(At("home/.local/share/menushell/demo/menus.dat")));
  // It is used even when the installed demo has gone.
  fs::remove_all(At("prefix/share"));
  // With the installed demo gone, a lookup that began there would end in the "no demo installed"
  // error; the user's copy has to be looked for first.
  EXPECT_EQ(Choose("", Home()).Folder, At("home/.local/share/menushell/demo"));
}

}  // namespace
