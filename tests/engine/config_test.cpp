// config.cfg: defaults, value forms and the write-back that keeps every
// other line of the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/config.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/seams.h"

namespace fs = std::filesystem;

namespace {

std::string gCaption;
void RecordCaption(const std::string& caption) { gCaption = caption; }

class ConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("menushell_config_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    SetExeDir(dir_.string());
    Config = TConfig{};
    Config.ScreenWidth = -1;  // proves that LoadConfig sets every field
    gCaption = "unset";
    SetCaptionSink(RecordCaption);
  }
  void TearDown() override {
    SetCaptionSink(nullptr);
    chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
    SetExeDir("");
  }
  void Write(const std::string& text) { std::ofstream(dir_ / "config.cfg", std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(dir_ / "config.cfg", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(ConfigTest, WithoutFileUsesDefaultsAndWritesThemBack) {
  LoadConfig("config.cfg");
  EXPECT_EQ(Config.ScreenWidth, 640);
  EXPECT_EQ(Config.ScreenHeight, 480);
  EXPECT_FALSE(Config.FullScreen);
  EXPECT_FALSE(Config.MaxScreen);
  EXPECT_FALSE(Config.FitScreen);
  EXPECT_EQ(Config.MenuFileName, "menus.dat");
  EXPECT_EQ(Config.BackgroundColor, "clBlack");
  EXPECT_EQ(gCaption, "");
  EXPECT_EQ(ApplicationTitle(), "");
  SaveConfig("config.cfg");
  EXPECT_EQ(Read(),
            "[PARAMS]\r\nScreenWidth=640\r\nScreenHeight=480\r\nFullScreen=0\r\nMaxScreen=0\r\n"
            "FitScreen=0\r\nMenuFileName=menus.dat\r\nBackgroundColor=clBlack\r\n");
}

struct ValueCase {
  const char* name;
  const char* file;
  const char* expectedAfterWrite;
};

TEST_F(ConfigTest, ValueFormsAndWriteBack) {
  const ValueCase cases[] = {
      {"word for a Boolean reads false, written as 0",
       "[PARAMS]\r\nFullScreen=yes\r\nMaxScreen=2\r\n",
       "[PARAMS]\r\nFullScreen=0\r\nMaxScreen=1\r\nScreenWidth=640\r\nScreenHeight=480\r\n"
       "FitScreen=0\r\nMenuFileName=menus.dat\r\nBackgroundColor=clBlack\r\n"},
      {"hex width read, written decimal; Title and foreign sections survive",
       "; menu set settings\r\n[Other]\r\nKey=Value\r\n\r\n[params]\r\nTitle=My Game\r\n"
       "screenwidth = 0x320\r\nScreenHeight=$1E0\r\n\r\n[Tail]\r\nX=1\r\n",
       "; menu set settings\r\n[Other]\r\nKey=Value\r\n\r\n[params]\r\nTitle=My Game\r\n"
       "ScreenWidth=800\r\nScreenHeight=480\r\nFullScreen=0\r\nMaxScreen=0\r\nFitScreen=0\r\n"
       "MenuFileName=menus.dat\r\nBackgroundColor=clBlack\r\n\r\n[Tail]\r\nX=1\r\n"},
      {"an invalid width falls back and is normalised; Unix line ends kept",
       "[PARAMS]\nScreenWidth=wide\nBackgroundColor=clNavy\n",
       "[PARAMS]\nScreenWidth=640\nBackgroundColor=clNavy\nScreenHeight=480\nFullScreen=0\n"
       "MaxScreen=0\nFitScreen=0\nMenuFileName=menus.dat\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    LoadConfig("config.cfg");
    SaveConfig("config.cfg");
    EXPECT_EQ(Read(), c.expectedAfterWrite);
  }
}

TEST_F(ConfigTest, TitleSetsCaptionAndApplicationTitle) {
  Write("[PARAMS]\r\nTitle=Space Menu\r\nScreenWidth=0x320\r\n");
  LoadConfig("config.cfg");
  EXPECT_EQ(gCaption, "Space Menu");
  EXPECT_EQ(ApplicationTitle(), "Space Menu");
  EXPECT_EQ(Config.ScreenWidth, 800);
}

TEST_F(ConfigTest, LongTextsAreCutTo255) {
  const std::string longName(300, 'm');
  Write("[PARAMS]\r\nMenuFileName=" + longName + "\r\nBackgroundColor=" + longName + "\r\n");
  LoadConfig("config.cfg");
  EXPECT_EQ(Config.MenuFileName, longName.substr(0, 255));
  EXPECT_EQ(Config.BackgroundColor, longName.substr(0, 255));
}

TEST_F(ConfigTest, UnwritableFileRaisesAndKeepsTheOldFile) {
  // A folder in the file's place cannot be replaced, whoever runs the test.
  fs::create_directories(dir_ / "config.cfg" / "keep");
  LoadConfig("config.cfg");
  EXPECT_EQ(Config.ScreenWidth, 640);
  try {
    SaveConfig("config.cfg");
    ADD_FAILURE() << "write succeeded";
  } catch (const EError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir_ / "config.cfg").string());
  }
  EXPECT_TRUE(fs::exists(dir_ / "config.cfg" / "keep"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ConfigTest, MissingFolderRaises) {
  SetExeDir((dir_ / "gone").string());
  LoadConfig("config.cfg");
  EXPECT_THROW(SaveConfig("config.cfg"), EError);
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

}  // namespace
