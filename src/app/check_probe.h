// The media probe of a menu set check, put together from the rooms that
// know the answers: SDL_mixer's own decoders for music (sdl/sdl_probes.h)
// and the text room's fonts for faces and captions (text/text_render.h),
// as a start would use them, without a window or a sound card.
#pragma once

#include <string>
#include <vector>

#include "sdl/sdl_probes.h"
#include "seams/seams.h"

class TCheckProbe final : public TMediaProbe {
public:
  std::string MusicProblem(const std::string& path) override;
  std::string FaceStandIn(const std::string& faceName) override;
  std::vector<TMissingScript> ScriptsNoFontHas(const std::string& faceName,
                                               const std::string& text) override;
  TCaptionFit CaptionFit(const TCaptionBox& box, const std::string& caption) override;

private:
  TSdlMusicProbe music_;
};
