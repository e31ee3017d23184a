// SDL_mixer plays one music at a time, which is all the system asks for.
// Handles count up and are never reused, so the handle of a freed stream
// names no live stream and every call on it fails without effect. While no
// stream is loaded the device rests closed (its thread would otherwise wake
// every buffer to play silence), and the next stream opens it again.
#include "sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

struct TSdlAudio::Impl {
  struct Music {
    Mix_Music* music = nullptr;
    bool loop = false;
    bool started = false;
  };
  bool open = false;     // the mixer and its device
  bool resting = false;  // initialised, the device let go until a stream needs it
  uint32_t nextHandle = 1;
  uint32_t playing = 0;  // the stream loaded into the mixer's music player
  std::map<uint32_t, Music> streams;
};

TSdlAudio::TSdlAudio() : impl_(std::make_unique<Impl>()) {}

TSdlAudio::~TSdlAudio() { Free(); }

bool OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // Closing the device always waits two buffers for the sound to drain,
  // even when nothing plays: 512 frames (11.6 ms each) keep that wait at
  // 22 ms, so the run ends quickly, while the mixer still has a whole
  // buffer of time to decode music.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 512) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC | MIX_INIT_MOD);
  return true;
}

void CloseMixer() {
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool TSdlAudio::Init() {
  if (impl_->open || impl_->resting) return true;
  if (!OpenMixer()) return false;
  impl_->open = true;
  return true;
}

void TSdlAudio::Free() {
  for (auto& [handle, stream] : impl_->streams) Mix_FreeMusic(stream.music);
  impl_->streams.clear();
  impl_->playing = 0;
  if (impl_->open) {
    CloseMixer();
    impl_->open = false;
  }
  impl_->resting = false;
}

void TSdlAudio::Rest() {
  if (!impl_->open || !impl_->streams.empty()) return;
  CloseMixer();
  impl_->open = false;
  impl_->resting = true;
}

uint32_t TSdlAudio::StreamCreateFile(const std::string& path, bool loop) {
  if (impl_->resting) {
    if (!OpenMixer()) return 0;
    impl_->open = true;
    impl_->resting = false;
  }
  if (!impl_->open) return 0;
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (!music) return 0;
  const uint32_t handle = impl_->nextHandle++;
  impl_->streams[handle] = {music, loop, false};
  return handle;
}

bool TSdlAudio::StreamFree(uint32_t stream) {
  const auto it = impl_->streams.find(stream);
  if (it == impl_->streams.end()) return false;
  if (impl_->playing == stream) {
    Mix_HaltMusic();
    impl_->playing = 0;
  }
  Mix_FreeMusic(it->second.music);
  impl_->streams.erase(it);
  return true;
}

bool TSdlAudio::ChannelPlay(uint32_t stream, bool restart) {
  const auto it = impl_->streams.find(stream);
  if (it == impl_->streams.end()) return false;
  auto& s = it->second;
  const bool resumable = impl_->playing == stream && s.started && Mix_PlayingMusic();
  if (!restart && resumable) {
    Mix_ResumeMusic();
    return true;
  }
  if (Mix_PlayMusic(s.music, s.loop ? -1 : 0) != 0) return false;
  impl_->playing = stream;
  s.started = true;
  return true;
}

bool TSdlAudio::ChannelStop(uint32_t stream) {
  if (impl_->streams.find(stream) == impl_->streams.end()) return false;
  if (impl_->playing == stream) Mix_PauseMusic();
  return true;
}

bool TSdlAudio::ChannelActive(uint32_t stream) {
  return impl_->streams.count(stream) > 0 && impl_->playing == stream && Mix_PlayingMusic() &&
         !Mix_PausedMusic();
}
