// Caption drawing. Menus were laid out against Windows text output, so the
// metrics (Windows ascent and descent from the OS/2 table), the lack of
// kerning and the wrapping rules follow what those layouts were made with;
// only the glyph shapes come from whatever fonts the system has (font_lookup).
#include "text/text_render.h"

#include "formats/codepage.h"
#include "text/font_lookup.h"
#include "base/memory_budget.h"
#include "os/os.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kDefaultPixelHeight = 16;
// Data can ask for any height; beyond this a single glyph would need
// megabytes of coverage for text that no screen could show anyway.
constexpr int kMaxPixelHeight = 2048;

bool gNoFontReported = false;

FT_ULong CodePointOf(unsigned char byte) { return Windows1252ToUnicode(byte); }

int EmHeight(int requested) {
  if (requested == 0) return kDefaultPixelHeight;
  const int64_t magnitude = requested < 0 ? -int64_t{requested} : int64_t{requested};
  return static_cast<int>(std::min<int64_t>(magnitude, kMaxPixelHeight));
}

struct TFaceClose {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using TFaceHandle = std::unique_ptr<FT_FaceRec_, TFaceClose>;

class TFreeType {
public:
  TFreeType() {
    if (FT_Init_FreeType(&Library) != 0) Library = nullptr;
  }
  ~TFreeType() {
    if (Library) FT_Done_FreeType(Library);
  }
  TFreeType(const TFreeType&) = delete;
  TFreeType& operator=(const TFreeType&) = delete;
  FT_Library Get() const { return Library; }

private:
  FT_Library Library = nullptr;
};

// One face file, open for the life of the process. It remembers the size set
// last, since setting a size makes FreeType rescale and rerun hinting setup.
struct TOpenFace {
  std::shared_ptr<const std::string> Bytes;  // the file, alive as long as the face
  TFaceHandle Face;
  int PixelHeight = 0;

  bool UseSize(int pixelHeight) {
    if (PixelHeight == pixelHeight) return true;
    FT_Face face = Face.get();
    FT_Error error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
    // Only when nothing scalable is installed: any strike beats no text.
    if (error != 0 && face->num_fixed_sizes > 0) error = FT_Select_Size(face, 0);
    if (error != 0) return false;
    PixelHeight = pixelHeight;
    return true;
  }
};

FT_UInt GlyphIndex(FT_Face face, unsigned char byte) {
  if (byte == '\t') byte = ' ';
  if (face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL) {
    // Symbol fonts are addressed by the raw byte, usually moved up to U+F0xx.
    if (const FT_UInt index = FT_Get_Char_Index(face, 0xF000u + byte)) return index;
    return FT_Get_Char_Index(face, byte);
  }
  return FT_Get_Char_Index(face, CodePointOf(byte));
}

struct TGlyph {
  int Left = 0;  // from the pen position to the first coverage column
  int Top = 0;   // from the baseline up to the first coverage row
  int Width = 0;
  int Rows = 0;
  int Advance = 0;
  std::vector<uint8_t> Coverage;  // Width * Rows, top row first
};

const unsigned char* BitmapRow(const FT_Bitmap& bitmap, unsigned row) {
  if (bitmap.pitch >= 0) return bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch;
  return bitmap.buffer + static_cast<size_t>(bitmap.rows - 1 - row) * -bitmap.pitch;
}

uint8_t CoverageAt(const FT_Bitmap& bitmap, const unsigned char* row, unsigned x) {
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
  const unsigned top = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
  return static_cast<uint8_t>(std::min(255u, row[x] * 255u / top));
}

// Embedded strikes arrive as one-bit masks; everything else is gray.
void CopyCoverage(const FT_GlyphSlot slot, TGlyph& glyph) {
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  glyph.Width = static_cast<int>(bitmap.width);
  glyph.Rows = static_cast<int>(bitmap.rows);
  // Glyphs stay cached, and data can ask for many large sizes.
  ChargeMemory(uint64_t{bitmap.width} * bitmap.rows);
  glyph.Coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
  uint8_t* out = glyph.Coverage.data();
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    const unsigned char* row = BitmapRow(bitmap, y);
    for (unsigned x = 0; x < bitmap.width; ++x) *out++ = CoverageAt(bitmap, row, x);
  }
}

// Bold made up for faces without one: strokes grow sideways only, so the
// line metrics stay those of the face, and the advance grows with them.
void Embolden(FT_Face face) {
  const FT_Pos em = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale);
  const FT_Pos strength = std::max<FT_Pos>(64, em / 24);
  FT_Outline_EmboldenXY(&face->glyph->outline, strength, 0);
  face->glyph->advance.x += strength;
}

// A face at one pixel height, plain or with made-up bold, holding the glyphs
// of the 256 caption bytes once they have been drawn the first time.
class TSizedFont {
public:
  TSizedFont(TOpenFace& face, int pixelHeight, bool embolden)
      : Face(face), PixelHeight(pixelHeight), MakeBold(embolden) {
    Face.UseSize(PixelHeight);
    MeasureLines();
  }

  int Ascent = 0;
  int LineHeight = 1;

  const TGlyph& Glyph(unsigned char byte) {
    std::optional<TGlyph>& slot = Glyphs[byte];
    if (!slot) slot = Load(byte);
    return *slot;
  }

private:
  void MeasureLines();
  TGlyph Load(unsigned char byte);

  TOpenFace& Face;
  int PixelHeight;
  bool MakeBold;
  std::array<std::optional<TGlyph>, 256> Glyphs;
};

void TSizedFont::MeasureLines() {
  const FT_Face face = Face.Face.get();
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && face->units_per_EM > 0 &&
      os2->usWinAscent + os2->usWinDescent > 0) {
    const double scale = static_cast<double>(PixelHeight) / face->units_per_EM;
    Ascent = static_cast<int>(std::lround(os2->usWinAscent * scale));
    LineHeight = static_cast<int>(std::lround((os2->usWinAscent + os2->usWinDescent) * scale));
  } else if (face->size) {
    const FT_Size_Metrics& metrics = face->size->metrics;
    Ascent = static_cast<int>((metrics.ascender + 32) >> 6);
    LineHeight = static_cast<int>((metrics.ascender - metrics.descender + 32) >> 6);
  }
  // A line must move down, or the next line would be drawn over this one.
  LineHeight = std::max(LineHeight, 1);
}

TGlyph TSizedFont::Load(unsigned char byte) {
  TGlyph glyph;
  const FT_Face face = Face.Face.get();
  if (!Face.UseSize(PixelHeight)) return glyph;
  if (FT_Load_Glyph(face, GlyphIndex(face, byte), FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
    return glyph;
  if (MakeBold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) Embolden(face);
  glyph.Advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) CopyCoverage(face->glyph, glyph);
  return glyph;
}

// Everything opened stays open while a menu set loads: its captions need
// few faces, sizes and glyphs, again and again.
class TFontCache {
public:
  TSizedFont* Find(const std::string& faceName, bool bold, int pixelHeight) {
    const TChoice choice = Choose(faceName, bold);
    if (!choice.Face) return nullptr;
    std::unique_ptr<TSizedFont>& font = Fonts[{choice.Face, pixelHeight, choice.MakeBold}];
    if (!font) font = std::make_unique<TSizedFont>(*choice.Face, pixelHeight, choice.MakeBold);
    return font.get();
  }

private:
  struct TChoice {
    TOpenFace* Face = nullptr;
    bool MakeBold = false;
  };

  TChoice Choose(const std::string& faceName, bool bold) {
    const auto key = std::make_pair(faceName, bold);
    if (const auto known = Choices.find(key); known != Choices.end()) return known->second;
    TChoice choice;
    if (const std::optional<TFaceFile> file = MatchFace(faceName, bold)) {
      choice.Face = Open(*file);
      choice.MakeBold = bold && !file->IsBold;
    }
    if (!choice.Face) ReportNoFont(faceName);
    Choices.emplace(key, choice);
    return choice;
  }

  TOpenFace* Open(const TFaceFile& file) {
    if (!FreeType.Get()) return nullptr;
    std::unique_ptr<TOpenFace>& open = Faces[{file.Path, file.Index}];
    if (open) return open.get();
    // FreeType is handed the bytes, not the name: its own file calls cannot
    // open every name a system may give (non-ASCII names on Windows).
    auto bytes = file.Bytes ? file.Bytes : ReadFontFile(file.Path);
    if (!bytes || bytes->empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(FreeType.Get(), reinterpret_cast<const FT_Byte*>(bytes->data()),
                           static_cast<FT_Long>(bytes->size()), file.Index, &face) != 0)
      return nullptr;
    // FreeType picks Unicode by itself; a symbol font may have nothing else.
    if (!face->charmap && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    open = std::make_unique<TOpenFace>(TOpenFace{std::move(bytes), TFaceHandle(face)});
    return open.get();
  }

  static std::shared_ptr<const std::string> ReadFontFile(const std::string& path) {
    TOsFile in(path);
    if (!in.IsOpen() || in.Info().Kind != TFileKind::Regular) return nullptr;
    auto bytes = std::make_shared<std::string>(static_cast<size_t>(in.Info().Size), '\0');
    size_t got = 0;
    while (got < bytes->size()) {
      const int64_t n = in.Read(bytes->data() + got, bytes->size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes->resize(got);
    return bytes;
  }

  // Declared first so that it is released after every face opened with it.
  TFreeType FreeType;
  std::map<std::pair<std::string, int>, std::unique_ptr<TOpenFace>> Faces;
  std::map<std::pair<std::string, bool>, TChoice> Choices;
  std::map<std::tuple<TOpenFace*, int, bool>, std::unique_ptr<TSizedFont>> Fonts;
};

std::unique_ptr<TFontCache>& FontCacheSlot() {
  static std::unique_ptr<TFontCache> cache;
  return cache;
}

TFontCache& Fonts() {
  std::unique_ptr<TFontCache>& cache = FontCacheSlot();
  if (!cache) cache = std::make_unique<TFontCache>();
  return *cache;
}

uint32_t Blend(uint32_t dst, uint32_t color, uint32_t alpha) {
  uint32_t out = dst & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (color >> shift) & 0xFFu;
    const uint32_t d = (dst >> shift) & 0xFFu;
    out |= ((c * alpha + d * (255u - alpha) + 127u) / 255u) << shift;
  }
  return out;
}

class TCaptionPainter {
public:
  TCaptionPainter(TBitmap& bmp, TSizedFont& font, uint32_t color)
      : Bmp(bmp), Font(font), Color(color) {}

  void Paint(std::string_view caption);

private:
  void PaintParagraph(std::string_view text);
  int Measure(std::string_view run);
  int DrawRun(std::string_view run, int x);
  void Blit(const TGlyph& glyph, int left, int top);
  bool BelowBitmap() const { return LineTop >= Bmp.Height; }

  TBitmap& Bmp;
  TSizedFont& Font;
  uint32_t Color;
  int LineTop = 0;
};

void TCaptionPainter::Paint(std::string_view caption) {
  size_t start = 0;
  while (!BelowBitmap()) {
    const size_t end = caption.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      PaintParagraph(caption.substr(start));
      return;
    }
    PaintParagraph(caption.substr(start, end - start));
    LineTop += Font.LineHeight;
    const bool pair = caption[end] == '\r' && end + 1 < caption.size() && caption[end + 1] == '\n';
    start = end + (pair ? 2 : 1);
  }
}

// Spaces before a word travel with it: at a wrap they are dropped, since the
// word starts the next line at the left edge.
void TCaptionPainter::PaintParagraph(std::string_view text) {
  int x = 0;
  bool lineHasWord = false;
  size_t at = 0;
  while (at < text.size()) {
    const size_t wordStart = text.find_first_not_of(' ', at);
    if (wordStart == std::string_view::npos) return;  // trailing spaces leave no ink
    const size_t wordEnd = std::min(text.find(' ', wordStart), text.size());
    const std::string_view word = text.substr(wordStart, wordEnd - wordStart);
    const int gap = Measure(text.substr(at, wordStart - at));
    if (lineHasWord && x + gap + Measure(word) > Bmp.Width) {
      LineTop += Font.LineHeight;
      if (BelowBitmap()) return;
      x = 0;
    } else {
      x += gap;
    }
    x = DrawRun(word, x);
    lineHasWord = true;
    at = wordEnd;
  }
}

// Past the right edge the exact width no longer matters, only that it does
// not fit; stopping there keeps sums of huge runs from overflowing.
int TCaptionPainter::Measure(std::string_view run) {
  int width = 0;
  for (const char c : run) {
    if (width > Bmp.Width) break;
    width += Font.Glyph(static_cast<unsigned char>(c)).Advance;
  }
  return width;
}

int TCaptionPainter::DrawRun(std::string_view run, int x) {
  const int baseline = LineTop + Font.Ascent;
  for (const char c : run) {
    if (x >= Bmp.Width) break;
    const TGlyph& glyph = Font.Glyph(static_cast<unsigned char>(c));
    Blit(glyph, x + glyph.Left, baseline - glyph.Top);
    x += glyph.Advance;
  }
  return x;
}

void TCaptionPainter::Blit(const TGlyph& glyph, int left, int top) {
  const int x0 = std::max(0, -left);
  const int x1 = std::min(glyph.Width, Bmp.Width - left);
  const int y0 = std::max(0, -top);
  const int y1 = std::min(glyph.Rows, Bmp.Height - top);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* coverage = glyph.Coverage.data() + static_cast<size_t>(y) * glyph.Width;
    uint32_t* row = Bmp.Row(top + y);
    for (int x = x0; x < x1; ++x)
      if (coverage[x] != 0) row[left + x] = Blend(row[left + x], Color, coverage[x]);
  }
}

}  // namespace

void DrawCaption(TBitmap& bmp, const TTextStyle& style, const std::string& caption) {
  if (bmp.Width <= 0 || bmp.Height <= 0 || caption.empty()) return;
  TSizedFont* font = Fonts().Find(style.FaceName, style.Bold, EmHeight(style.PixelHeight));
  if (font) TCaptionPainter(bmp, *font, style.Color).Paint(caption);
}

void ReleaseFonts() { FontCacheSlot().reset(); }

void ReportNoFont(const std::string& faceName) {
  if (gNoFontReported) return;
  gNoFontReported = true;
  std::fprintf(stderr, "menushell: no usable font for \"%s\"; captions are left undrawn\n",
               faceName.c_str());
}

void ResetTextState() {
  ReleaseFonts();
  gNoFontReported = false;
}

std::string DescribeTextState() {
  return "text.FontsOpen=" + std::to_string(FontCacheSlot() != nullptr) + "\n" +
         "text.NoFontReported=" + std::to_string(gNoFontReported) + "\n";
}
