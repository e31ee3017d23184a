// menushell --screenshot as an author runs it, with no display at all: the
// PNG holds exactly what the renderer composes for that menu after that many
// ticks, and nothing of the menu's entry command happens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "menu/renderer.h"
#include "formats/image_reader.h"
#include "os/paths.h"
#include "support/fixtures.h"
#include "support/run_binary.h"
#include "support/shared_state.h"
#include "threads/threads.h"

namespace fs = std::filesystem;

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSharedState();
    WriteFile("set/config.cfg", "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
    WriteBmp24("set/back.bmp", 64, 48, [](int x, int y) { return MakePixel(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), 90); });
    // A strip of three 10 x 8 frames: red, green, blue.
    WriteBmp24("set/strip.bmp", 30, 8, [](int x, int) {
      return x < 10 ? 0xFF0000u : x < 20 ? 0x00FF00u : 0x0000FFu;
    });
    // The main menu would end the run and start music if its entry ran.
    WriteFile("set/menus.dat",
              "2\r\nMainMenu\r\nback.bmp\r\n\r\n\r\nExit\r\n1\r\n"
              "button\r\n5\r\n6\r\n10\r\n8\r\nstrip.bmp\r\nstrip.bmp\r\n1\r\nExit\r\n0\r\n0\r\n"
              "Other\r\nstrip.bmp\r\n\r\n\r\nPlayMusic:none.ogg\r\n0\r\n");
  }
  void TearDown() override { ResetSharedState(); }

  // With no display and SDL pointed at X11, anything that opened a window or
  // needed the X server would fail.
  TRunResult Shoot(const std::vector<std::string>& args) {
    TRunOptions options;
    options.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}};
    return RunBinary(args, dir_.Path(), options);
  }

  // What the renderer composes for the menu after the ticks, in this process.
  TBitmap Composed(const std::string& menu, int ticks) {
    ResetSharedState();
    const std::string previous = fs::current_path().string();
    fs::current_path(fs::path(dir_.Path()) / "set");
    SetExeDir(fs::current_path().string());
    LoadConfig("config.cfg");
    CreateBackBuffer(Config.ScreenWidth, Config.ScreenHeight);
    LoadMenus();
    fs::current_path(previous);
    for (size_t i = 0; i < Menus.size(); ++i)
      if (Menus[i].Name == menu) CurrentMenu = static_cast<int32_t>(i);
    RunState = kRunMenu;
    for (int t = 0; t < ticks; ++t) {
      RenderMenu();
      ++FrameCount;
    }
    TBitmap image = *BackBuffer.Bitmap;
    ResetSharedState();
    return image;
  }

  static TBitmap ReadPng(const fs::path& path) {
    const std::string bytes = Slurp(path);
    return DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  TTempDir dir_;
};

TEST_F(ScreenshotTest, WritesWhatTheRendererComposesAfterTheTicksWithoutTheEntryCommand) {
  struct Case {
    std::vector<std::string> args;
    const char* menu;
    int ticks;
  } cases[] = {
      {{"--screenshot", "main.png", "set"}, "MainMenu", 1},
      // The button's strip has moved on to its third frame.
      {{"--screenshot", "main.png", "--ticks", "2", "set"}, "MainMenu", 2},
      {{"--screenshot", "main.png", "--menu", "Other", "set"}, "Other", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 2]);
    fs::remove(fs::path(dir_.Path()) / "main.png");
    const TRunResult r = Shoot(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const TBitmap shot = ReadPng(fs::path(dir_.Path()) / "main.png");
    const TBitmap want = Composed(c.menu, c.ticks);
    ASSERT_EQ(shot.Width, want.Width);
    ASSERT_EQ(shot.Height, want.Height);
    EXPECT_EQ(shot.Pixels, want.Pixels);
  }
  // Only read: the configuration was not written back.
  EXPECT_EQ(Slurp(fs::path(dir_.Path()) / "set/config.cfg"),
            "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
}

TEST_F(ScreenshotTest, AnUnknownMenuOrAnUnwritableFileEndsWithStatusOne) {
  const TRunResult unknown = Shoot({"--screenshot", "x.png", "--menu", "Nowhere", "set"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "menushell: The menu script menus.dat has no menu named 'Nowhere'.\n");
  EXPECT_FALSE(fs::exists(fs::path(dir_.Path()) / "x.png"));

  const TRunResult unwritable = Shoot({"--screenshot", "no/such/folder/x.png", "set"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err.rfind("menushell: Cannot write ", 0), 0u) << unwritable.err;
}

// The start is the window's, step for step, but for the colour: only a
// window shows it, so a colour the window refuses does not stop a picture.
TEST_F(ScreenshotTest, StartsAsTheWindowDoesButNeverTakesTheColour) {
  struct Case {
    const char* name;
    const char* config;
    const char* script;  // nullptr: the fixture's
    const char* err;     // empty: the picture is written
  } cases[] = {
      {"a colour the window refuses",
       "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\nBackgroundColor=clPink\r\n", nullptr, ""},
      {"that colour and a width no start accepts",
       "[PARAMS]\r\nScreenWidth=0\r\nBackgroundColor=clPink\r\n", nullptr,
       "menushell: Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384.\n"},
      {"no menu", "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n", "0\r\n",
       "set/menus.dat:1: error: The menu script menus.dat holds no menu\n"},
  };
  const fs::path png = fs::path(dir_.Path()) / "x.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("set/config.cfg", c.config);
    if (c.script) WriteFile("set/menus.dat", c.script);
    fs::remove(png);
    const TRunResult r = Shoot({"--screenshot", "x.png", "set"});
    const bool written = std::string(c.err).empty();
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, written ? 0 : 1);
    EXPECT_EQ(fs::exists(png), written);
  }
}

}  // namespace
