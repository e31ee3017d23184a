// The mixer opens on the first music file asked about, on the dummy driver,
// which plays nothing and needs no device; its decoders are the ones a run
// uses, so a file it opens here is one a run can play.
#include "sdl/sdl_probes.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "sdl/sdl_audio.h"

std::string LinkedSdlVersion() {
  SDL_version linked{};
  SDL_GetVersion(&linked);
  return std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
         std::to_string(linked.patch);
}

TSdlMusicProbe::~TSdlMusicProbe() {
  if (open_) CloseMixer();
}

std::string TSdlMusicProbe::MusicProblem(const std::string& path) {
  if (!tried_) {
    tried_ = true;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    open_ = OpenMixer();
    if (!open_) openError_ = std::string("the audio library does not start: ") + SDL_GetError();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (!open_) return openError_;
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (!music) return Mix_GetError();
  Mix_FreeMusic(music);
  return "";
}
