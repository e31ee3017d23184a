// The media probe of a menu set check: SDL_mixer's own decoders on the dummy
// audio driver (no sound card, no window), fontconfig's choice of font, and
// the characters no installed font has.
#pragma once

#include <string>

#include "seams/seams.h"

// The version of the SDL library the program runs on ("2.32.4"): the
// linked library's own, which may be newer than the headers it was built
// with.
std::string LinkedSdlVersion();

class TSdlMediaProbe final : public TMediaProbe {
public:
  TSdlMediaProbe() = default;
  ~TSdlMediaProbe() override;
  TSdlMediaProbe(const TSdlMediaProbe&) = delete;
  TSdlMediaProbe& operator=(const TSdlMediaProbe&) = delete;

  std::string MusicProblem(const std::string& path) override;
  std::string FaceStandIn(const std::string& faceName) override;
  std::vector<TMissingScript> ScriptsNoFontHas(const std::string& faceName,
                                               const std::string& text) override;
  TCaptionFit CaptionFit(const TCaptionBox& box, const std::string& caption) override;

private:
  bool tried_ = false;
  bool open_ = false;
  std::string openError_;
};
