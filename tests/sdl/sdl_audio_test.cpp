// The music device rests closed while no stream is loaded, and opens again
// for the next one.
#include "sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "support/fixtures.h"

namespace {

// A second of 16-bit mono silence as a WAV file.
void WriteWav(const std::string& path) {
  const uint32_t rate = 8000, samples = 8000, data = samples * 2;
  std::ofstream out(path, std::ios::binary);
  // Writes the integer's bytes as they lie in memory; WAV fields are little-endian, so this needs
  // a little-endian host.
  const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts what follows it: 36 bytes of headers plus 8000 * 2 = 16000 of samples,
  // 16036 here.
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data);
  for (uint32_t i = 0; i < samples; ++i) u16(0);
}

// Asks SDL_mixer itself, not TSdlAudio: Mix_QuerySpec returns how many times the device is open, 0
// when closed.
bool DeviceOpen() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

TEST(SdlAudioTest, TheDeviceRestsWhileNoStreamIsLoaded) {
  TTempDir dir;
  const std::string tune = dir.Path() + "/tune.wav";
  WriteWav(tune);
  // Must come before Init, because SDL picks its driver when audio starts.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
  TSdlAudio audio;
  ASSERT_TRUE(audio.Init()) << SDL_GetError();
  EXPECT_TRUE(DeviceOpen());

  audio.Rest();
  EXPECT_FALSE(DeviceOpen()) << "nothing loaded: the device is let go";
  EXPECT_TRUE(audio.Init()) << "still initialised";

  const uint32_t stream = audio.StreamCreateFile(tune, true);
  ASSERT_NE(stream, 0u) << "a stream opens the device again";
  EXPECT_TRUE(DeviceOpen());
  EXPECT_TRUE(audio.ChannelPlay(stream, true));
  EXPECT_TRUE(audio.ChannelActive(stream));
  audio.Rest();
  EXPECT_TRUE(audio.ChannelActive(stream)) << "a loaded stream keeps the device";
  EXPECT_TRUE(audio.ChannelStop(stream));
  audio.Rest();
  EXPECT_TRUE(DeviceOpen()) << "a stopped stream may be resumed, so it keeps the device";

  EXPECT_TRUE(audio.StreamFree(stream));
  audio.Rest();
  EXPECT_FALSE(DeviceOpen());
  // A failed load must not count as a loaded stream, or the Rest below would keep the device open.
  EXPECT_EQ(audio.StreamCreateFile(dir.Path() + "/missing.wav", false), 0u);
  audio.Rest();
  EXPECT_FALSE(DeviceOpen());

  audio.Free();
  EXPECT_FALSE(DeviceOpen());
  // Unlike after Rest, where the same file opened the device by itself, a load after Free gives 0.
  EXPECT_EQ(audio.StreamCreateFile(tune, false), 0u) << "after Free nothing loads until Init";
  ASSERT_TRUE(audio.Init());
  EXPECT_TRUE(DeviceOpen());
  audio.Free();
}

}  // namespace
