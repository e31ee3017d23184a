// Windows-style names from the data mapped onto a case-sensitive host tree.
// The tree is built in a scratch folder that is the current directory.
#include "os/paths.h"
#include "formats/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Whether the mapped name is the host name. Windows finds a name in any case
// by itself, so there a part that exists keeps the case the data gave it, and
// the two must be equal as the file system compares names: ignoring case.
::testing::AssertionResult IsHostName(const std::string& mapped, const std::string& host) {
#ifdef _WIN32
  const auto wide = [](const std::string& text) {
    std::wstring out(text.size(), L'\0');
    out.resize(static_cast<size_t>(MultiByteToWideChar(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
        static_cast<int>(out.size()))));
    return out;
  };
  const std::wstring a = wide(mapped), b = wide(host);
  if (CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                           static_cast<int>(b.size()), TRUE) == CSTR_EQUAL)
    return ::testing::AssertionSuccess();
#else
  if (mapped == host) return ::testing::AssertionSuccess();
#endif
  return ::testing::AssertionFailure() << "mapped to \"" << mapped << "\", not \"" << host
                                       << "\"";
}

class PathsTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFile("menus.dat", "1");
    WriteFile("Data/Sub/File.BMP", "x");
    WriteFile("pics/a.bmp", "lower");
    WriteFile("pics/A.bmp", "upper");
  }

  TTempDir dir_;
};

struct TPathCase {
  const char* Name;
  const char* Written;
  const char* Host;
};

TEST_F(PathsTest, MapsNamesBelowTheCurrentDirectory) {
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
    EXPECT_TRUE(IsHostName(MapDataPath(c.Written), c.Host));
  }
}

// Names written in a Windows-1252 file reach the mapping as the reader gives
// them, in UTF-8; names on disk are UTF-8 (or, copied without conversion,
// the same Windows-1252 bytes).
TEST_F(PathsTest, MapsWindows1252NamesOntoUtf8Names) {
  WriteFile("\xC3\xA9" "cran.bmp", "x");                   // écran.bmp
  WriteFile("M\xC3\xA9" "dia/Th\xC3\xA8me.ogg", "x");      // Média/Thème.ogg
  WriteFile("\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF.bmp", "x");  // šœžÿ.bmp
  WriteFile("\xC3\xB7.bmp", "x");                          // ÷.bmp
  WriteFile("caf\xC3\xA9.pdf", "utf-8");                   // café.pdf
#ifndef _WIN32
  // Names that are not UTF-8 on disk; Windows keeps every name in UTF-16.
  WriteFile("\xC0 propos.txt", "x");  // À propos.txt
  WriteFile("caf\xE9.pdf", "raw");    // café.pdf as raw bytes
#endif
  std::vector<TPathCase> cases = {
      {"converted name", "\xE9" "cran.bmp", "\xC3\xA9" "cran.bmp"},
      {"converted name in another case", "\xC9" "CRAN.BMP", "\xC3\xA9" "cran.bmp"},
      {"accented folder and file in another case", "m\xC9" "DIA\\TH\xC8ME.OGG",
       "M\xC3\xA9" "dia/Th\xC3\xA8me.ogg"},
      {"letters of the 0x80 row", "\x8A\x8C\x8E\x9F.BMP",
       "\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF.bmp"},
      {"UTF-8 written in the data", "\xC3\x89" "cran.bmp", "\xC3\xA9" "cran.bmp"},
      {"converted name before raw bytes", "caf\xE9.pdf", "caf\xC3\xA9.pdf"},
      {"the multiplication sign has no small form", "\xD7.bmp", "\xC3\x97.bmp"},
      {"missing name takes its UTF-8 form", "Nowhere\\\xE9t\xE9.ogg",
       "Nowhere/\xC3\xA9t\xC3\xA9.ogg"},
  };
#ifndef _WIN32
  cases.push_back({"raw name on disk", "\xE0 PROPOS.TXT", "\xC0 propos.txt"});
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(IsHostName(MapDataPath(Windows1252ToUtf8(c.Written)), c.Host));
  }
}

TEST_F(PathsTest, MapsBelowAGivenBase) {
  EXPECT_TRUE(IsHostName(MapDataPath("sub\\file.bmp", "Data"), "Data/Sub/File.BMP"));
  EXPECT_TRUE(IsHostName(MapDataPath("\\SUB\\FILE.BMP", dir_.Path() + "/Data"),
                         dir_.Path() + "/Data/Sub/File.BMP"));
  EXPECT_EQ(MapDataPath("missing.cfg", "Data"), "Data/missing.cfg");
}

TEST_F(PathsTest, ExistingHostAbsolutePathIsKept) {
  const std::string absolute = dir_.Path() + "/Data/Sub/File.BMP";
  EXPECT_EQ(MapDataPath(absolute), absolute);
}

TEST_F(PathsTest, ExeDirPathMapsBelowTheExecutableFolder) {
  const std::string saved = ExeDir();
  SetExeDir(dir_.Path() + "/Data");
  EXPECT_TRUE(IsHostName(ExeDirPath("SUB\\file.bmp"), dir_.Path() + "/Data/Sub/File.BMP"));
  WriteFile("Data/Musique/th\xC3\xA8me.ogg", "x");  // music names go through the same mapping
  EXPECT_TRUE(IsHostName(ExeDirPath("musique\\TH\xC3\x88ME.OGG"),
                         dir_.Path() + "/Data/Musique/th\xC3\xA8me.ogg"));
  SetExeDir(saved);
}

}  // namespace
