// SDL's answer to the menu set check against the real library: SDL_mixer
// on the dummy driver.
#include "sdl/sdl_probes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.h"

namespace {

TEST(SdlMusicProbeTest, MusicOpensOnlyWhenTheMixerCanDecodeIt) {
  TTempDir dir;
  WriteSilentWav("tune.wav");
  WriteFile("noise.ogg", "these bytes are no music at all");
  TSdlMusicProbe probe;
  EXPECT_EQ(probe.MusicProblem(dir.Path() + "/tune.wav"), "");
  EXPECT_NE(probe.MusicProblem(dir.Path() + "/noise.ogg"), "");
  // The mixer stays open between questions.
  EXPECT_EQ(probe.MusicProblem(dir.Path() + "/tune.wav"), "");
}

}  // namespace
