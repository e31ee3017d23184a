// Draws captions with real fonts: the system's font list finds the face
// (font_lookup.h), FreeType draws
// grayscale-antialiased glyphs, and the layout (explicit breaks, word wrap,
// left and top alignment) is our own.
#pragma once

#include <cstdint>
#include <string>

#include "formats/bitmap.h"

struct TTextStyle {
  std::string FaceName;   // as written in the data, e.g. "Arial"
  int PixelHeight = 16;   // character (em) height in pixels
  bool Bold = false;
  uint32_t Color = 0;     // pixel value, 0x00RRGGBB
};

// Draws a caption of Windows-1252 bytes into bmp, laid out in the rectangle
// (0, 0)-(bmp.Width, bmp.Height): a CR LF pair breaks the line, lines wrap
// between words where the next word would pass the right edge, a word wider
// than the line stays whole and is cut by the bitmap's edge. Glyphs are
// blended over the pixels already there. Glyph images, cached until
// ReleaseFonts, are charged to the memory budget (EMemoryBudget past it).
void DrawCaption(TBitmap& bmp, const TTextStyle& style, const std::string& caption);

// Empty when the system has the face's family (with fontconfig, also an
// alias it binds as the same family: Arial finds Liberation Sans);
// else the family (UTF-8) that DrawCaption draws the face with instead. An
// empty face name asks for nothing and gives "".
std::string FaceStandIn(const std::string& faceName);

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
