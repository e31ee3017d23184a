// A set begun in the editor: which picture a new MainMenu stands on, and the
// script written for it, byte for byte; a folder that has a script, or no
// picture that loads, gets none.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/errors.h"
#include "editor/new_set.h"
#include "support/fixtures.h"
#include "support/shared_state.h"

namespace {

// Binary mode keeps each CR LF pair as it stands on disk, so scripts can be compared byte for
// byte. A file that cannot be opened reads as empty text.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NewSet, BackgroundsComeFirstThenThePicturesInByteOrder) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Names;
    std::vector<std::string> Expected;
  };
  // Byte order puts capitals ahead of small letters: B (0x42) sorts before m (0x6D), so
  // Background.bmp leads main_bg.png. A bare ".bmp" has no name before its ending and is left out.
  const TCase cases[] = {
      {"pictures only, any case of ending", {"b.PNG", "notes.txt", "a.bmp", "c.Jpeg", "d.jpg", "e.gif", ".bmp"},
       {"a.bmp", "b.PNG", "c.Jpeg", "d.jpg"}},
      {"named as backgrounds first", {"logo.bmp", "main_bg.png", "Background.bmp", "button.bmp"},
       {"Background.bmp", "main_bg.png", "button.bmp", "logo.bmp"}},
      {"a name Windows-1252 cannot hold is left out", {"\xCE\xB1.bmp", "\xC3\xA9t\xC3\xA9.bmp"},
       {"\xC3\xA9t\xC3\xA9.bmp"}},
      {"none", {"menus.txt", "data"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BackgroundCandidates(c.Names), c.Expected);
  }
}

TEST(NewSet, TheScriptIsOneMainMenuInWindows1252WithCrLf) {
  EXPECT_EQ(NewScriptBytes("bg.bmp"), "1\r\nMainMenu\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\n");
  // The name goes in as UTF-8 and comes out in Windows-1252: the two bytes C3 A9 become the single
  // byte E9.
  EXPECT_EQ(NewScriptBytes("\xC3\xA9t\xC3\xA9.bmp"), "1\r\nMainMenu\r\n\xE9t\xE9.bmp\r\n\r\n\r\n\r\n0\r\n");
}

class NewSetFolderTest : public ::testing::Test {
protected:
  // dir_ is built before this runs and destroyed after TearDown, so both resets happen while it
  // exists.
  void SetUp() override { ResetSharedState(); }
  void TearDown() override { ResetSharedState(); }
  TTempDir dir_;
};

TEST_F(NewSetFolderTest, AFolderOfPicturesGetsAScriptOnTheFirstThatLoads) {
  // First in byte order but not a picture, so it must be passed over for back.bmp; logo.bmp loads
  // too, but sorts later.
  WriteFile("abg.bmp", "not a picture");
  WriteBmp24("back.bmp", 8, 6, 0x102030);
  WriteBmp24("logo.bmp", 4, 4, 0xFFFFFF);
  EXPECT_TRUE(StartNewSetIfNone());
  EXPECT_EQ(ReadAll("menus.dat"), NewScriptBytes("back.bmp"));
  EXPECT_FALSE(StartNewSetIfNone()) << "a script that is there is never replaced";
  EXPECT_EQ(ReadAll("menus.dat"), NewScriptBytes("back.bmp"));
}

TEST_F(NewSetFolderTest, AFolderWithoutAPictureThatLoadsGetsNone) {
  WriteFile("bg.bmp", "not a picture");
  WriteFile("readme.txt", "hello");
  EXPECT_THAT(MessageOf([] { (void)StartNewSetIfNone(); }), ::testing::HasSubstr("no picture"));
  // The failed attempt must not leave even an empty script behind.
  EXPECT_FALSE(std::filesystem::exists("menus.dat"));
}

}  // namespace
