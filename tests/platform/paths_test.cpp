// Windows-style names from the data mapped onto a case-sensitive host tree.
// The tree is built in a scratch folder that is the current directory.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

// Each test gets a fresh small tree and compares the mapped string itself, so separators and
// letter case in the result both count.
class PathsTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFile("menus.dat", "1");
    WriteFile("Data/Sub/File.BMP", "x");
    // These two names differ only in case, so the host must keep them as separate files; otherwise
    // the second write would replace the first.
    WriteFile("pics/a.bmp", "lower");
    WriteFile("pics/A.bmp", "upper");
  }

  // Built before SetUp runs, so the relative names written there land inside it.
  TTempDir dir_;
};

struct TPathCase {
  const char* Name;
  const char* Written;
  const char* Host;
};

TEST_F(PathsTest, MapsNamesBelowTheCurrentDirectory) {
  // A part that matches takes the host's spelling, and the rest is kept: data\Sub\Missing.bmp
  // finds Data and Sub, then keeps Missing.bmp, giving Data/Sub/Missing.bmp.
  const std::vector<TPathCase> cases = {
      {"plain name", "menus.dat", "menus.dat"},
      {"name in another case", "MENUS.DAT", "menus.dat"},
      {"backslashes", "Data\\Sub\\File.BMP", "Data/Sub/File.BMP"},
      {"slashes", "Data/Sub/File.BMP", "Data/Sub/File.BMP"},
      {"every part in another case", "data\\sub\\file.bmp", "Data/Sub/File.BMP"},
      {"mixed separators", "data/SUB\\file.bmp", "Data/Sub/File.BMP"},
      {"doubled separators", "data\\\\sub\\file.bmp", "Data/Sub/File.BMP"},
      {"drive and root", "C:\\Data\\Sub\\File.BMP", "Data/Sub/File.BMP"},
      {"lower-case drive", "c:\\data\\sub\\file.bmp", "Data/Sub/File.BMP"},
      {"drive without root", "C:data\\sub\\file.bmp", "Data/Sub/File.BMP"},
      {"rooted name", "\\data\\sub\\file.bmp", "Data/Sub/File.BMP"},
      {"exact name wins over another case", "pics\\A.bmp", "pics/A.bmp"},
      {"exact lower-case name", "pics\\a.bmp", "pics/a.bmp"},
      {"missing file stays as written", "data\\Sub\\Missing.bmp", "Data/Sub/Missing.bmp"},
      {"parts after a missing folder stay as written", "data\\Nowhere\\file.bmp",
       "Data/Nowhere/file.bmp"},
      {"missing at the top", "Nowhere\\File.bmp", "Nowhere/File.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MapDataPath(c.Written), c.Host);
  }
}

TEST_F(PathsTest, MapsBelowAGivenBase) {
  EXPECT_EQ(MapDataPath("sub\\file.bmp", "Data"), "Data/Sub/File.BMP");
  // A leading backslash does not escape the base: \SUB\FILE.BMP still resolves beneath Data.
  EXPECT_EQ(MapDataPath("\\SUB\\FILE.BMP", dir_.Path() + "/Data"),
            dir_.Path() + "/Data/Sub/File.BMP");
  EXPECT_EQ(MapDataPath("missing.cfg", "Data"), "Data/missing.cfg");
}

TEST_F(PathsTest, ExistingHostAbsolutePathIsKept) {
  // It starts with a slash like a rooted data name, yet comes back unchanged because it exists on
  // the host.
  const std::string absolute = dir_.Path() + "/Data/Sub/File.BMP";
  EXPECT_EQ(MapDataPath(absolute), absolute);
}

TEST_F(PathsTest, ExeDirPathMapsBelowTheExecutableFolder) {
  // The folder is shared by the whole process, so it is put back afterwards; EXPECT_EQ lets the
  // test reach that line even after a mismatch.
  const std::string saved = ExeDir();
  SetExeDir(dir_.Path() + "/Data");
  EXPECT_EQ(ExeDirPath("SUB\\file.bmp"), dir_.Path() + "/Data/Sub/File.BMP");
  SetExeDir(saved);
}

}  // namespace
