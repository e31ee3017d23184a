// The media probe of the menu set check against the real libraries: SDL_mixer
// on the dummy driver and the fonts this machine has installed (the set-up
// installs Liberation and DejaVu).
#include "platform/sdl_probes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/fixtures.h"

namespace {

void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A short mono 16-bit PCM WAV file: silence.
std::string TinyWav() {
  constexpr uint32_t kSamples = 800, kRate = 8000;
  std::string wav = "RIFF";
  Put(wav, 36 + kSamples * 2, 4);
  wav += "WAVEfmt ";
  Put(wav, 16, 4);
  Put(wav, 1, 2);  // PCM
  Put(wav, 1, 2);  // mono
  Put(wav, kRate, 4);
  Put(wav, kRate * 2, 4);
  Put(wav, 2, 2);
  Put(wav, 16, 2);
  wav += "data";
  Put(wav, kSamples * 2, 4);
  wav.append(kSamples * 2, '\0');
  return wav;
}

TEST(SdlMediaProbeTest, MusicOpensOnlyWhenTheMixerCanDecodeIt) {
  TTempDir dir;
  WriteFile("tune.wav", TinyWav());
  WriteFile("noise.ogg", "these bytes are no music at all");
  TSdlMediaProbe probe;
  EXPECT_EQ(probe.MusicProblem(dir.Path() + "/tune.wav"), "");
  EXPECT_NE(probe.MusicProblem(dir.Path() + "/noise.ogg"), "");
  // The mixer stays open between questions.
  EXPECT_EQ(probe.MusicProblem(dir.Path() + "/tune.wav"), "");
}

TEST(SdlMediaProbeTest, FacesAreFoundByFamilyOrMetricCompatibleAlias) {
  TSdlMediaProbe probe;
  EXPECT_EQ(probe.FaceStandIn("Liberation Sans"), "");
  EXPECT_EQ(probe.FaceStandIn("DejaVu Sans"), "");
  // Aliases fontconfig keeps for faces with the same metrics.
  EXPECT_EQ(probe.FaceStandIn("Arial"), "");
  EXPECT_EQ(probe.FaceStandIn("Times New Roman"), "");
  EXPECT_EQ(probe.FaceStandIn("arial"), "");
  EXPECT_EQ(probe.FaceStandIn(""), "");
  // A face nothing stands in for is drawn in a generic fallback.
  EXPECT_NE(probe.FaceStandIn("Menushell No Such Face"), "");
}

}  // namespace
