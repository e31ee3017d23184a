// HarfBuzz shapes with its own OpenType tables over the font's bytes (not
// FreeType's hinted metrics), so a run comes out exactly as hb-shape gives
// it for the same font and text; FriBidi gives the levels.
#include "text/caption_shaper.h"

#include <algorithm>

#include <fribidi.h>
#include <hb.h>

struct TShaperFace::TImpl {
  hb_blob_t* Blob = nullptr;
  hb_face_t* Face = nullptr;
  hb_font_t* Font = nullptr;
  ~TImpl() {
    hb_font_destroy(Font);
    hb_face_destroy(Face);
    hb_blob_destroy(Blob);
  }
};

TShaperFace::TShaperFace(const std::string& bytes, int index) : impl_(std::make_unique<TImpl>()) {
  // The bytes outlive the face: both belong to the same open font.
  impl_->Blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                               HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  impl_->Face = hb_face_create(impl_->Blob, static_cast<unsigned>(index));
  impl_->Font = hb_font_create(impl_->Face);
  unitsPerEm_ = std::max(1u, hb_face_get_upem(impl_->Face));
  hb_font_set_scale(impl_->Font, unitsPerEm_, unitsPerEm_);
}

TShaperFace::~TShaperFace() = default;

std::vector<TShapedGlyph> TShaperFace::Shape(const std::u32string& text, size_t start,
                                             size_t length, bool rightToLeft) const {
  hb_buffer_t* buffer = hb_buffer_create();
  // The whole text goes in as context, so that a run's letters join with
  // their neighbours across the run's edges; only the run is shaped.
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()),
                      static_cast<int>(text.size()), static_cast<unsigned>(start),
                      static_cast<int>(length));
  hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(impl_->Font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<TShapedGlyph> glyphs(count);
  for (unsigned i = 0; i < count; ++i) {
    glyphs[i] = {info[i].codepoint, info[i].cluster - static_cast<uint32_t>(start),
                 pos[i].x_advance, pos[i].x_offset, pos[i].y_offset};
  }
  hb_buffer_destroy(buffer);
  return glyphs;
}

std::vector<uint8_t> ParagraphLevels(const std::u32string& text, bool& rightToLeft) {
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  fribidi_get_bidi_types(chars, n, types.data());
  fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                          levels.data()) == 0) {
    rightToLeft = false;
    return std::vector<uint8_t>(text.size(), 0);
  }
  rightToLeft = FRIBIDI_IS_RTL(direction);
  return std::vector<uint8_t>(levels.begin(), levels.end());
}

std::vector<uint8_t> LineLevels(const std::u32string& text, const std::vector<uint8_t>& levels,
                                size_t start, size_t length, bool rightToLeft) {
  std::vector<FriBidiCharType> types(length);
  fribidi_get_bidi_types(reinterpret_cast<const FriBidiChar*>(text.data() + start),
                         static_cast<FriBidiStrIndex>(length), types.data());
  std::vector<FriBidiLevel> line(levels.begin() + static_cast<std::ptrdiff_t>(start),
                                 levels.begin() + static_cast<std::ptrdiff_t>(start + length));
  const FriBidiLevel ok =
      fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), static_cast<FriBidiStrIndex>(length),
                           0, rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR, line.data(),
                           nullptr, nullptr);
  (void)ok;  // on failure the paragraph's levels stand, which still reads
  return std::vector<uint8_t>(line.begin(), line.end());
}

uint32_t ScriptOf(char32_t c) {
  const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), c);
  if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN)
    return 0;
  return static_cast<uint32_t>(script);
}
