// --edit run as a user runs it, headless: the editor opens a set, shows it
// and closes without writing a file; a set that does not start is refused
// with the start's own message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

TEST_F(EditBinaryTest, OpensShowsAndClosesWithoutWritingOrRunningTheEntryCommand) {
  const TRunResult r = RunBinary({"--edit", "--exit-after-frames", "3", set_.string()}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(set_ / "menus.dat"), script_);
  EXPECT_FALSE(fs::exists(set_ / "imgui.ini"));
}

TEST_F(EditBinaryTest, ASetThatDoesNotStartIsRefused) {
  const TRunResult r = RunBinary({"--no-dialogs", "--edit", "--menu", "Nowhere", set_.string()}, dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Nowhere"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(set_ / "menus.dat"), script_);
}

TEST_F(EditBinaryTest, AFolderWithPicturesButNoScriptBeginsOne) {
  fs::remove(set_ / "menus.dat");
  fs::remove(set_ / "n.bmp");
  const TRunResult r = RunBinary({"--edit", "--exit-after-frames", "3", set_.string()}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "menushell: Began set/menus.dat: a MainMenu on bg.bmp\n");
  EXPECT_EQ(Slurp(set_ / "menus.dat"), "1\r\nMainMenu\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\n");
}

}  // namespace
