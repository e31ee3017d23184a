// --edit run as a user runs it, headless: the editor opens a set, shows it
// and closes without writing a file; a set that does not load shows why and
// writes nothing; --screenshot writes the editor's window, the menu in it
// as the menu itself draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "formats/image_reader.h"

#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/run_binary.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace fs = std::filesystem;

class EditBinaryTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(set_);
    WriteBmp24((set_ / "bg.bmp").string(), 64, 48, 0x203040);
    WriteBmp24((set_ / "n.bmp").string(), 20, 8, 0x00FF00);
    script_ = ScriptText({{"MainMenu", "bg.bmp", "", "", "Exit", {
                               {"button", "4", "4", "20", "8", "n.bmp", "n.bmp", "1", "Exit", "0", "27"},
                           }}});
    WriteFile((set_ / "menus.dat").string(), script_);
  }

  TTempDir temp_;
  const fs::path dir_ = temp_.Path();
  const fs::path set_ = dir_ / "set";
  std::string script_;
};

// Every line of stderr that is not the run's own timing.
std::string NotTimings(const std::string& err) {
  std::istringstream lines(err);
  std::string line, rest;
  while (std::getline(lines, line))
    if (!line.starts_with("menushell: first frame presented ") && !line.starts_with("menushell: input shown "))
      rest += line + "\n";
  return rest;
}

TBitmap ReadPicture(const fs::path& path) {
  const std::string bytes = Slurp(path);
  return DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST_F(EditBinaryTest, OpensShowsAndClosesWithoutWritingOrRunningTheEntryCommand) {
  const TRunResult r = RunBinary({"--edit", "--exit-after-frames", "3", set_.string()}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(NotTimings(r.err), "");
  EXPECT_NE(r.err.find("menushell: first frame presented "), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(set_ / "menus.dat"), script_);
  EXPECT_FALSE(fs::exists(set_ / "imgui.ini"));
}

TEST_F(EditBinaryTest, AMenuTheSetDoesNotHaveOpensTheMainMenu) {
  const TRunResult r = RunBinary({"--edit", "--menu", "Nowhere", "--exit-after-frames", "3", set_.string()}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("no menu named 'Nowhere'; the main menu is shown"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(set_ / "menus.dat"), script_);
}

// Shown in the window until it loads; the run ends with status 1 and leaves
// every file as it was.
TEST_F(EditBinaryTest, ASetThatDoesNotLoadShowsWhyAndWritesNothing) {
  fs::remove(set_ / "n.bmp");
  const TRunResult r = RunBinary({"--edit", "--exit-after-frames", "3", set_.string()}, dir_);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(NotTimings(r.err), "menushell: set/menus.dat:13: error: Cannot open file n.bmp\n");
  EXPECT_EQ(Slurp(set_ / "menus.dat"), script_);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(set_)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"bg.bmp", "menus.dat"}));
}

// The window's picture: the menu at 1:1 in its top-left corner, exactly as
// --screenshot draws it, the widget --focus names outlined, the panel beside.
TEST_F(EditBinaryTest, ScreenshotWritesTheWindowWithTheMenuAsItIsDrawn) {
  ASSERT_EQ(RunBinary({"--screenshot", (dir_ / "menu.png").string(), set_.string()}, dir_).status, 0);
  const TRunResult r =
      RunBinary({"--edit", "--screenshot", (dir_ / "editor.png").string(), "--focus", "0", set_.string()}, dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  const TBitmap menu = ReadPicture(dir_ / "menu.png");
  const TBitmap editor = ReadPicture(dir_ / "editor.png");
  EXPECT_EQ(editor.Width, menu.Width + 380);
  EXPECT_EQ(editor.Height, std::max(menu.Height, 640));
  // The button at 4,4 (20 x 8) is outlined: its border and its handles.
  int same = 0, differ = 0;
  for (int y = 0; y < menu.Height; ++y)
    for (int x = 0; x < menu.Width; ++x) {
      const bool nearOutline = x >= 4 - 4 && x <= 4 + 20 + 4 && y >= 4 - 4 && y <= 4 + 8 + 4;
      if (nearOutline) continue;
      ((menu.At(x, y) & 0xFFFFFF) == (editor.At(x, y) & 0xFFFFFF) ? same : differ)++;
    }
  EXPECT_EQ(differ, 0) << same << " pixels the same";
  EXPECT_EQ(editor.At(9, 4) & 0xFFFFFF, 0x00C8FFu) << "the outline's top edge";
  EXPECT_EQ(editor.At(14, 8) & 0xFFFFFF, 0x00FF00u) << "the button inside it";
}

TEST_F(EditBinaryTest, AFolderWithPicturesButNoScriptBeginsOne) {
  fs::remove(set_ / "menus.dat");
  fs::remove(set_ / "n.bmp");
  const TRunResult r = RunBinary({"--edit", "--exit-after-frames", "3", set_.string()}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(NotTimings(r.err), "menushell: Began set/menus.dat: a MainMenu on bg.bmp\n");
  EXPECT_EQ(Slurp(set_ / "menus.dat"), "1\r\nMainMenu\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\n");
}

}  // namespace
