// Music playback over a recording audio layer: the calls each routine and
// each music command makes, in order, which failures are reported, and where
// music files are looked up.
#include "engine/music.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/interaction.h"
#include "menu/model.h"
#include "os/paths.h"
#include "support/fixtures.h"
#include "support/recorders.h"

namespace {

using Calls = std::vector<std::string>;

// Each test runs against a recording audio layer, which logs every call as text, and a recorder of
// error messages, so a test passes only when calls, handles and messages all match. The fixture
// points the executable's folder at a temporary folder holding two dummy songs, since LoadMusic
// looks for files there before creating a stream. The global Stream carries the current handle
// from one music routine to the next, and the recorder hands out handles from 7 upwards. The
// parameterized class at the end drives the same routines through command strings, once as widget
// commands and once as menu entry commands.
class MusicTest : public TSeamsTest {
protected:
  // The songs need only exist: their content is never decoded here, because creating a stream is
  // merely recorded.
  void SetUp() override {
    TSeamsTest::SetUp();
    SetExeDir(dir_.Path());
    WriteFile(dir_.Path() + "/song.ogg", "not really music");
    WriteFile(dir_.Path() + "/other.ogg", "not really music");
  }
  // The executable's folder is global state, so it is reset before the base teardown to keep this
  // fixture's path out of later tests.
  void TearDown() override {
    SetExeDir("");
    TSeamsTest::TearDown();
  }
  // Create calls are logged with the full path, so expected strings must be built with the same
  // folder and a forward slash.
  std::string At(const std::string& name) const { return dir_.Path() + "/" + name; }

  TTempDir dir_;
};

TEST_F(MusicTest, InitAndFreeAudio) {
  InitAudio();
  EXPECT_TRUE(dialogs_.messages.empty());
  audio_.initResult = false;
  InitAudio();
  EXPECT_EQ(dialogs_.messages, Calls{"Error initializing audio!"});

  LoadMusic("song.ogg", true);
  audio_.calls.clear();
  // The stream has to be released before the library itself is shut down.
  FreeAudio();
  EXPECT_EQ(audio_.calls, (Calls{"StreamFree 7", "Free"}));
}

TEST_F(MusicTest, LoadMusicFreesTheOldStreamFirst) {
  LoadMusic("song.ogg", true);
  EXPECT_EQ(Stream, 7u);
  LoadMusic("other.ogg", false);
  EXPECT_EQ(Stream, 8u);
  // The free is unconditional: with nothing loaded yet it still goes out, for handle 0.
  EXPECT_EQ(audio_.calls, (Calls{"StreamFree 0", "Create " + At("song.ogg") + " loop",
                                 "StreamFree 7", "Create " + At("other.ogg") + " once"}));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(MusicTest, AMissingFileStopsTheMusicSilentlyAndKeepsTheDeadHandle) {
  LoadMusic("song.ogg", true);
  RestartMusic();
  audio_.calls.clear();
  LoadMusic("nothing.ogg", true);
  // The old stream is freed before the file is looked for, so a failed lookup logs the free but no
  // Create.
  EXPECT_EQ(audio_.calls, Calls{"StreamFree 7"});
  EXPECT_EQ(Stream, 7u);
  EXPECT_TRUE(audio_.live.empty());
  EXPECT_TRUE(dialogs_.messages.empty());

  // A folder of that name is no music file either.
  WriteFile(dir_.Path() + "/folder.ogg/inside", "");
  audio_.calls.clear();
  LoadMusic("folder.ogg", true);
  // Handle 7 is freed a second time because the earlier failed load left Stream unchanged.
  EXPECT_EQ(audio_.calls, Calls{"StreamFree 7"});
}

TEST_F(MusicTest, AFileTheLibraryRejectsIsReported) {
  audio_.failCreate = true;
  LoadMusic("song.ogg", false);
  // Unlike a missing file, a failed creation overwrites Stream, leaving 0 rather than the old
  // handle.
  EXPECT_EQ(Stream, 0u);
  EXPECT_EQ(dialogs_.messages, Calls{"Error creating stream!"});
}

TEST_F(MusicTest, ANameWithABackslashIsLookedUpBelowTheExecutablesFolder) {
  WriteFile(dir_.Path() + "/music/theme.ogg", "x");
  LoadMusic("music\\theme.ogg", true);
  // The backslash reaches the audio layer as a forward slash, with the subfolder kept.
  EXPECT_EQ(audio_.calls, (Calls{"StreamFree 0", "Create " + At("music/theme.ogg") + " loop"}));
  EXPECT_EQ(Stream, 7u);
}

TEST_F(MusicTest, OnlyResumeReportsAMissingStream) {
  RestartMusic();
  StopMusic();
  EXPECT_TRUE(dialogs_.messages.empty());
  ResumeMusic();
  EXPECT_EQ(dialogs_.messages, Calls{"Error playing stream!"});
  // None of the three checks for handle 0 first; each passes it on, and only the result of Resume
  // is turned into a message.
  EXPECT_EQ(audio_.calls, (Calls{"Restart 0", "Stop 0", "Resume 0"}));

  dialogs_.messages.clear();
  LoadMusic("song.ogg", true);
  ResumeMusic();
  EXPECT_TRUE(dialogs_.messages.empty());
}

// The music commands are the same words for widgets and menu entries; each
// case runs through both.
struct CommandCase {
  const char* name;
  // Run in order without a reset in between, so later commands see the stream left by earlier
  // ones.
  std::vector<std::string> commands;
  Calls calls;  // after "@" is replaced by the temporary folder
  std::vector<std::string> messages;
};

// The parameter is true for menu entry commands and false for widget commands.
class MusicCommandTest : public MusicTest, public testing::WithParamInterface<bool> {};

TEST_P(MusicCommandTest, CommandsMakeTheseCalls) {
  const bool asEntry = GetParam();
  const std::string song = At("song.ogg");
  // Handles tell streams apart: playing song.ogg twice frees 7 and restarts 8, while a missing
  // second file frees 7 and then restarts the dead 7.
  const CommandCase cases[] = {
      {"PlayMusic: loops and restarts", {"PlayMusic:song.ogg"},
       {"StreamFree 0", "Create " + song + " loop", "Restart 7"}, {}},
      {"PlayMusicOnce: plays once", {"PlayMusicOnce:song.ogg"},
       {"StreamFree 0", "Create " + song + " once", "Restart 7"}, {}},
      {"PlayMusic: with a missing file stops the old music, silently",
       {"PlayMusic:song.ogg", "PlayMusic:gone.ogg"},
       {"StreamFree 0", "Create " + song + " loop", "Restart 7", "StreamFree 7", "Restart 7"},
       {}},
      {"the same file again starts a new stream from the start",
       {"PlayMusic:song.ogg", "PlayMusic:song.ogg"},
       {"StreamFree 0", "Create " + song + " loop", "Restart 7", "StreamFree 7",
        "Create " + song + " loop", "Restart 8"},
       {}},
      {"MusicStop rewinds, then stops", {"MusicStop"}, {"Restart 0", "Stop 0"}, {}},
      {"MusicPause then MusicPlay resumes", {"PlayMusic:song.ogg", "MusicPause", "MusicPlay"},
       {"StreamFree 0", "Create " + song + " loop", "Restart 7", "Stop 7", "Resume 7"}, {}},
      {"MusicStop then MusicPlay plays from the start",
       {"PlayMusic:song.ogg", "MusicStop", "MusicPlay"},
       {"StreamFree 0", "Create " + song + " loop", "Restart 7", "Restart 7", "Stop 7",
        "Resume 7"},
       {}},
      {"MusicPlay before any music", {"MusicPlay"}, {"Resume 0"}, {"Error playing stream!"}},
      {"MusicPlay after a missing file", {"PlayMusic:song.ogg", "PlayMusic:gone.ogg", "MusicPlay"},
       {"StreamFree 0", "Create " + song + " loop", "Restart 7", "StreamFree 7", "Restart 7",
        "Resume 7"},
       {"Error playing stream!"}},
      {"PlayMusic: argument is untrimmed", {"PlayMusic: song.ogg"}, {"StreamFree 0", "Restart 0"},
       {}},
      {"keywords are case-sensitive", {"musicplay", "MusicPlay ", "PlayMusic song.ogg"}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same state: the menu added below must get index 0, and handles
    // must count from 7 again for the expected strings to hold.
    FreeMenus();
    audio_.calls.clear();
    audio_.live.clear();
    audio_.nextHandle = 7;
    dialogs_.messages.clear();
    // Without this the first load would free the previous case's handle instead of 0.
    Stream = 0;
    AddMenu("Home");
    for (const auto& command : c.commands) {
      if (asEntry) {
        Menus[0].EnterCommand = command;
        (void)EnterMenu(0);
      } else {
        // Widgets pile up in the menu, so the one just added is always the last index.
        AddWidget(0, "button", 0, 0, 10, 10, command);
        (void)RunWidgetCommand(0, static_cast<int32_t>(Menus[0].Widgets.size() - 1));
      }
    }
    EXPECT_EQ(audio_.calls, c.calls);
    EXPECT_EQ(dialogs_.messages, c.messages);
  }
}

INSTANTIATE_TEST_SUITE_P(Both, MusicCommandTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           // The returned text becomes part of the test name, so a failure shows
                           // which route broke.
                           return param.param ? std::string("AsEntryCommand")
                                             : std::string("AsWidgetCommand");
                         });

}  // namespace
