// Implemented in text_render.cpp; FaceStandIn in font_lookup_*.cpp.
// Draws captions with real fonts: the system's font list finds the face
// (font_lookup.h), FreeType draws
// grayscale-antialiased glyphs, and the layout (explicit breaks, word wrap,
// left and top alignment) is our own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/bitmap.h"
#include "seams/caption_facts.h"

struct TTextStyle {
  std::string FaceName;   // as written in the data (UTF-8), e.g. "Arial"
  int PixelHeight = 16;   // character (em) height in pixels
  bool Bold = false;
  uint32_t Color = 0;     // pixel value, 0x00RRGGBB
};

// Draws a caption of UTF-8 text into bmp, laid out in the rectangle
// (0, 0)-(bmp.Width, bmp.Height): a CR LF pair breaks the line, lines wrap
// between words where the next word would pass the right edge, a word wider
// than the line stays whole and is cut by the bitmap's edge. Glyphs are
// blended over the pixels already there. Glyph images, cached until
// ReleaseFonts, are charged to the memory budget (EMemoryBudget past it).
// Text beyond Windows-1252 is composed, shaped, put in bidirectional order
// and takes the characters its font lacks from the fonts the system offers
// for them, a letter and its marks from one font; it wraps where Unicode's
// line-breaking rules allow (also between ideographs and Thai words), a
// right-to-left paragraph starts at the right edge, each line is as tall as
// its fonts and marks need, and colour emoji are drawn at the text's size.
void DrawCaption(TBitmap& bmp, const TTextStyle& style, const std::string& caption);

// One glyph of a shaped line, with the run it belongs to (in characters of
// the line) and the font that draws it; advances and offsets in that font's
// design units.
struct TLaidGlyph {
  size_t RunStart = 0;
  size_t RunLength = 0;
  bool RightToLeft = false;
  std::string FontFile;
  int FontIndex = 0;
  uint32_t Glyph = 0;
  uint32_t Cluster = 0;  // within the run
  int32_t Advance = 0;
  int32_t XOffset = 0;
  int32_t YOffset = 0;
};

// How DrawCaption lays out one line of text beyond the code page, unwrapped:
// its glyphs from left to right, and its characters' indexes (in code
// points) in the order they are drawn.
std::vector<TLaidGlyph> ShapeCaptionLine(const TTextStyle& style, const std::string& line);
std::vector<size_t> CaptionVisualOrder(const TTextStyle& style, const std::string& line);

// Empty when the system has the face's family (with fontconfig, also an
// alias it binds as the same family: Arial finds Liberation Sans);
// else the family (UTF-8) that DrawCaption draws the face with instead. An
// empty face name asks for nothing and gives "".
std::string FaceStandIn(const std::string& faceName);

// The characters of UTF-8 text that neither the face (as DrawCaption finds
// it) nor any font the fallback takes characters from has: each once, in the
// order they first come. Controls, blanks and the marks that steer layout
// without ink are left out; text that is not UTF-8 gives none.
std::u32string CharactersNoFontHas(const std::string& faceName, const std::string& text);

// The characters no font has, by script, for a caption in the face; see
// CharactersNoFontHas. Marks and punctuation count with the script of the
// letter before them.
std::vector<TMissingScript> ScriptsNoFontHas(const std::string& faceName, const std::string& text);

// How far a caption's text passes its box of width x height when drawn as
// DrawCaption draws it. Only text beyond Windows-1252 is measured:
// code-page captions give 0.
TCaptionFit CaptionFit(const TTextStyle& style, const std::string& caption, int width, int height);

// Closes every font and drops the cached glyphs. Captions are drawn while a
// menu set loads; nothing needs the fonts after that. A later DrawCaption
// opens them again.
void ReleaseFonts();

// Tells on stderr that captions in the face are left undrawn, since no font
// draws it. Only the first call of a run says so: a broken font setup would
// otherwise print for every caption of every menu.
void ReportNoFont(const std::string& faceName);

// Puts this room's shared state back as a process starts: no font open, and
// no missing font reported yet. A global added to this room belongs in this
// reset and in DescribeTextState.
void ResetTextState();
// This room's globals as "name=value" lines, so that a test can tell them
// from a fresh process's.
std::string DescribeTextState();
