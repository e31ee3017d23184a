// What SDL answers for a check of a menu set: whether SDL_mixer's own
// decoders open a music file, on the dummy audio driver (no sound card, no
// window), and the version of the SDL the program runs on. The font answers
// come from the text room (app/check_probe.h puts the two together).
#pragma once

#include <string>

// The version of the SDL library the program runs on ("2.32.4"): the
// linked library's own, which may be newer than the headers it was built
// with.
std::string LinkedSdlVersion();

class TSdlMusicProbe {
public:
  TSdlMusicProbe() = default;
  ~TSdlMusicProbe();
  TSdlMusicProbe(const TSdlMusicProbe&) = delete;
  TSdlMusicProbe& operator=(const TSdlMusicProbe&) = delete;

  // Empty when the audio library opens the file as music; else why not.
  std::string MusicProblem(const std::string& path);

private:
  bool tried_ = false;
  bool open_ = false;
  std::string openError_;
};
