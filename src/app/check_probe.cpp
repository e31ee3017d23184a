// A caption's box is measured in the style a start draws it with: the
// box's face, height and weight, any ink.
#include "app/check_probe.h"

#include "text/text_render.h"

std::string TCheckProbe::MusicProblem(const std::string& path) {
  return music_.MusicProblem(path);
}

std::string TCheckProbe::FaceStandIn(const std::string& faceName) { return ::FaceStandIn(faceName); }

std::vector<TMissingScript> TCheckProbe::ScriptsNoFontHas(const std::string& faceName,
                                                          const std::string& text) {
  return ::ScriptsNoFontHas(faceName, text);
}

TCaptionFit TCheckProbe::CaptionFit(const TCaptionBox& box, const std::string& caption) {
  const TTextStyle style{box.FaceName, box.PixelHeight, box.Bold, 0};
  return ::CaptionFit(style, caption, box.Width, box.Height);
}
