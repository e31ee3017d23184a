// Text that Windows-1252 cannot hold is laid out the way its scripts need:
// split into runs by direction (FriBidi) and by script, each run shaped by
// HarfBuzz, so that letters join, reorder and combine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One glyph of a shaped run, in the face's design units; the cluster is the
// index, in the text handed to Shape, of the first character it draws.
struct TShapedGlyph {
  uint32_t Glyph = 0;
  uint32_t Cluster = 0;
  int32_t Advance = 0;
  int32_t XOffset = 0;
  int32_t YOffset = 0;
};

// A face as the shaper sees it. Made from the same bytes (and face index)
// FreeType draws from, so that the glyph numbers agree.
class TShaperFace {
public:
  TShaperFace(const std::string& bytes, int index);
  ~TShaperFace();
  TShaperFace(const TShaperFace&) = delete;
  TShaperFace& operator=(const TShaperFace&) = delete;

  int UnitsPerEm() const { return unitsPerEm_; }
  // The glyphs of text[start, start + length), left to right as they are
  // drawn; a right-to-left run comes out already reversed.
  std::vector<TShapedGlyph> Shape(const std::u32string& text, size_t start, size_t length,
                                  bool rightToLeft) const;

private:
  struct TImpl;
  int unitsPerEm_ = 1000;
  std::unique_ptr<TImpl> impl_;
};

// The embedding level of each character of a paragraph; the paragraph's own
// direction comes from its first strong character (left to right without
// one). Even levels run left to right.
std::vector<uint8_t> ParagraphLevels(const std::u32string& text, bool& rightToLeft);

// The levels of one line of a paragraph, text[start, start + length), after
// the line rules: whitespace at the line's end takes the paragraph's level.
std::vector<uint8_t> LineLevels(const std::u32string& text, const std::vector<uint8_t>& levels,
                                size_t start, size_t length, bool rightToLeft);

// A number that differs between scripts; characters of any script (spaces,
// digits, punctuation, combining marks) give 0.
uint32_t ScriptOf(char32_t c);
