// Caption drawing. Menus were laid out against Windows text output, so the
// metrics (Windows ascent and descent from the OS/2 table), the lack of
// kerning and the wrapping rules follow what those layouts were made with;
// only the glyph shapes come from whatever fonts the system has (font_lookup).
#include "text/text_render.h"

#include "formats/codepage.h"
#include "text/caption_shaper.h"
#include "text/font_lookup.h"
#include "text/script_names.h"
#include "text/text_breaks.h"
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
  std::string Path;
  int Index = 0;
  int PixelHeight = 0;
  std::unique_ptr<TShaperFace> Shaper;  // made when a caption first needs shaping

  TShaperFace& ShaperFace() {
    if (!Shaper) Shaper = std::make_unique<TShaperFace>(*Bytes, Index);
    return *Shaper;
  }

  bool UseSize(int pixelHeight) {
    if (PixelHeight == pixelHeight) return true;
    FT_Face face = Face.get();
    FT_Error error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
    // Only when nothing scalable is installed: any strike beats no text.
    // Colour pictures are scaled to the text, so the strike is the nearest
    // one at or above the height, else the largest.
    if (error != 0 && face->num_fixed_sizes > 0) error = FT_Select_Size(face, StrikeFor(pixelHeight));
    if (error != 0) return false;
    PixelHeight = pixelHeight;
    return true;
  }

  // How much a colour picture of the size in use is scaled to reach the
  // text's height: 1 where the face drew it at that height, as outline
  // fonts do; a strike's pictures come at the strike's own.
  double ColorScale() const {
    const FT_Face face = Face.get();
    if (!face->size || face->size->metrics.y_ppem == 0) return 1.0;
    return static_cast<double>(PixelHeight) / face->size->metrics.y_ppem;
  }

private:
  int StrikeFor(int pixelHeight) const {
    const FT_Face face = Face.get();
    if (!FT_HAS_COLOR(face)) return 0;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
      const int have = face->available_sizes[best].height, now = face->available_sizes[i].height;
      const bool nowFits = now >= pixelHeight, haveFits = have >= pixelHeight;
      if ((nowFits && (!haveFits || now < have)) || (!nowFits && !haveFits && now > have)) best = i;
    }
    return best;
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
  // A colour picture (emoji) instead: premultiplied 0xAARRGGBB, Width * Rows.
  std::vector<uint32_t> Colors;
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

// A colour picture, scaled to the text: each pixel the average of the
// pixels it covers, still premultiplied.
void CopyColor(const FT_GlyphSlot slot, double scale, TGlyph& glyph) {
  const FT_Bitmap& bitmap = slot->bitmap;
  const int sw = static_cast<int>(bitmap.width), sh = static_cast<int>(bitmap.rows);
  if (sw == 0 || sh == 0) return;
  const int dw = std::max(1, static_cast<int>(std::lround(sw * scale)));
  const int dh = std::max(1, static_cast<int>(std::lround(sh * scale)));
  glyph.Left = static_cast<int>(std::lround(slot->bitmap_left * scale));
  glyph.Top = static_cast<int>(std::lround(slot->bitmap_top * scale));
  glyph.Width = dw;
  glyph.Rows = dh;
  ChargeMemory(uint64_t{4} * static_cast<uint64_t>(dw) * static_cast<uint64_t>(dh));
  glyph.Colors.resize(static_cast<size_t>(dw) * static_cast<size_t>(dh));
  uint32_t* out = glyph.Colors.data();
  for (int dy = 0; dy < dh; ++dy) {
    const int y0 = static_cast<int>(int64_t{dy} * sh / dh);
    const int y1 = std::max(y0 + 1, static_cast<int>(int64_t{dy + 1} * sh / dh));
    for (int dx = 0; dx < dw; ++dx) {
      const int x0 = static_cast<int>(int64_t{dx} * sw / dw);
      const int x1 = std::max(x0 + 1, static_cast<int>(int64_t{dx + 1} * sw / dw));
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int y = y0; y < y1; ++y) {
        const unsigned char* row = BitmapRow(bitmap, static_cast<unsigned>(y));
        for (int x = x0; x < x1; ++x)
          for (int k = 0; k < 4; ++k) sum[k] += row[x * 4 + k];
      }
      const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      const auto avg = [&](int k) { return (sum[k] + n / 2) / n; };
      *out++ = avg(3) << 24 | avg(2) << 16 | avg(1) << 8 | avg(0);  // stored B, G, R, A
    }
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
    if (!slot) slot = Load(GlyphIndex(Face.Face.get(), byte));
    return *slot;
  }

  // A glyph by its number in the face, as shaping gives it.
  const TGlyph& GlyphAt(FT_UInt index) {
    auto found = ByIndex.find(index);
    if (found == ByIndex.end()) found = ByIndex.emplace(index, Load(index)).first;
    return found->second;
  }

  TOpenFace& Open() { return Face; }
  bool HasChar(char32_t c) const { return FT_Get_Char_Index(Face.Face.get(), c) != 0; }

  // A shaped advance, in design units, as 26.6 pixels; made-up bold widens
  // every glyph as it does in the byte layout.
  int64_t Advance64(int32_t units) {
    const TShaperFace& shaper = Face.ShaperFace();
    return std::llround(static_cast<double>(units) * PixelHeight * 64.0 / shaper.UnitsPerEm()) +
           (MakeBold && units != 0 ? BoldExtra64() : 0);
  }
  int64_t Offset64(int32_t units) {
    return std::llround(static_cast<double>(units) * PixelHeight * 64.0 /
                        Face.ShaperFace().UnitsPerEm());
  }

private:
  void MeasureLines();
  TGlyph Load(FT_UInt index);
  int64_t BoldExtra64();

  TOpenFace& Face;
  int PixelHeight;
  bool MakeBold;
  std::array<std::optional<TGlyph>, 256> Glyphs;
  std::map<FT_UInt, TGlyph> ByIndex;
};

int64_t TSizedFont::BoldExtra64() {
  if (!Face.UseSize(PixelHeight)) return 0;
  const FT_Face face = Face.Face.get();
  const FT_Pos em = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale);
  return std::max<FT_Pos>(64, em / 24);
}

void TSizedFont::MeasureLines() {
  const FT_Face face = Face.Face.get();
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && face->units_per_EM > 0 &&
      os2->usWinAscent + os2->usWinDescent > 0) {
    const double scale = static_cast<double>(PixelHeight) / face->units_per_EM;
    Ascent = static_cast<int>(std::lround(os2->usWinAscent * scale));
    LineHeight = static_cast<int>(std::lround((os2->usWinAscent + os2->usWinDescent) * scale));
  } else if (face->size) {
    // A strike's own metrics; colour pictures, scaled to the text, take
    // their lines along.
    const FT_Size_Metrics& metrics = face->size->metrics;
    const double scale = FT_HAS_COLOR(face) ? Face.ColorScale() / 64.0 : 1.0 / 64.0;
    Ascent = static_cast<int>(std::lround(static_cast<double>(metrics.ascender) * scale));
    LineHeight =
        static_cast<int>(std::lround(static_cast<double>(metrics.ascender - metrics.descender) * scale));
  }
  // A line must move down, or the next line would be drawn over this one.
  LineHeight = std::max(LineHeight, 1);
}

TGlyph TSizedFont::Load(FT_UInt index) {
  TGlyph glyph;
  const FT_Face face = Face.Face.get();
  if (!Face.UseSize(PixelHeight)) return glyph;
  // Colour fonts give their pictures; without the flag FreeType would turn
  // them into grey masks at the strike's own size.
  const FT_Int32 color = FT_HAS_COLOR(face) ? FT_LOAD_COLOR : 0;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL | color) != 0)
    return glyph;
  if (MakeBold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) Embolden(face);
  glyph.Advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  if (face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
    const double scale = Face.ColorScale();
    glyph.Advance = static_cast<int>(std::lround(glyph.Advance * scale));
    CopyColor(face->glyph, scale, glyph);
  } else {
    CopyCoverage(face->glyph, glyph);
  }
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

  // The font that draws a character the face lacks: the first the system
  // offers for it, at the same height and weight; null when none has it.
  TSizedFont* FindForChar(const std::string& faceName, bool bold, int pixelHeight, char32_t c) {
    const auto key = std::make_tuple(faceName, bold, c);
    auto known = CharChoices.find(key);
    if (known == CharChoices.end()) {
      TChoice choice;
      if (const std::optional<TFaceFile> file = MatchFaceForChar(faceName, bold, c)) {
        choice.Face = Open(*file);
        choice.MakeBold = bold && !file->IsBold;
      }
      known = CharChoices.emplace(key, choice).first;
    }
    const TChoice choice = known->second;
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
    open = std::make_unique<TOpenFace>();
    open->Bytes = std::move(bytes);
    open->Face = TFaceHandle(face);
    open->Path = file.Path;
    open->Index = file.Index;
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
  std::map<std::tuple<std::string, bool, char32_t>, TChoice> CharChoices;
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

// A premultiplied colour over the pixel.
uint32_t Over(uint32_t dst, uint32_t src) {
  const uint32_t alpha = src >> 24;
  uint32_t out = dst & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (src >> shift) & 0xFFu;
    const uint32_t d = (dst >> shift) & 0xFFu;
    out |= std::min(255u, c + (d * (255u - alpha) + 127u) / 255u) << shift;
  }
  return out;
}

void BlitGlyph(TBitmap& bmp, uint32_t color, const TGlyph& glyph, int left, int top) {
  const int x0 = std::max(0, -left);
  const int x1 = std::min(glyph.Width, bmp.Width - left);
  const int y0 = std::max(0, -top);
  const int y1 = std::min(glyph.Rows, bmp.Height - top);
  if (!glyph.Colors.empty()) {
    for (int y = y0; y < y1; ++y) {
      const uint32_t* colors = glyph.Colors.data() + static_cast<size_t>(y) * glyph.Width;
      uint32_t* row = bmp.Row(top + y);
      for (int x = x0; x < x1; ++x)
        if (colors[x] >> 24 != 0) row[left + x] = Over(row[left + x], colors[x]);
    }
    return;
  }
  for (int y = y0; y < y1; ++y) {
    const uint8_t* coverage = glyph.Coverage.data() + static_cast<size_t>(y) * glyph.Width;
    uint32_t* row = bmp.Row(top + y);
    for (int x = x0; x < x1; ++x)
      if (coverage[x] != 0) row[left + x] = Blend(row[left + x], color, coverage[x]);
  }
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
  BlitGlyph(Bmp, Color, glyph, left, top);
}

// Characters that steer shaping and direction and draw nothing: zero-width
// spaces and joiners, direction marks and embeddings, variation selectors,
// the byte-order mark.
bool DrawsNoInk(char32_t c) {
  return c <= ' ' || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

// Blanks at the end of a line hang past its edge where it wraps, and are
// not drawn; the blanks that keep words together (no-break spaces) do not.
bool Hangs(char32_t c) {
  return c == ' ' || c == 0x1680 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x205F ||
         c == 0x3000;
}

// Captions with characters beyond the code page: paragraphs as in the byte
// layout, each split into runs of one direction, script and font and
// shaped; lines wrap where Unicode's line-breaking rules allow, each is put
// in visual order, and a right-to-left paragraph's lines start at the
// right. A line is as tall as every font and mark on it needs.
class TShapedPainter {
public:
  // Draws into bmp; without one, only lays the text out in a box of that size.
  TShapedPainter(TBitmap* bmp, int width, int height, TSizedFont& font, const TTextStyle& style,
                 int pixelHeight)
      : Bmp(bmp), Width(width), Height(height), Font(font), Style(style), PixelHeight(pixelHeight) {}

  void Paint(const std::u32string& caption);
  // One line, unwrapped: its characters' indexes in the order they are drawn.
  std::vector<size_t> VisualOrder(const std::u32string& line);
  std::vector<TLaidGlyph> Glyphs(const std::u32string& line);
  // After Paint: how far the text passed the box.
  TCaptionFit Overflow() const {
    return {std::max(0, InkBottom - Height),
            static_cast<int>(std::max<int64_t>(0, ((WidestLine64 + 32) >> 6) - Width))};
  }

private:
  struct TRun {
    size_t Start = 0;
    size_t Length = 0;
    uint8_t Level = 0;
    TSizedFont* Font = nullptr;
  };

  void Begin(const std::u32string& paragraph);
  TSizedFont* ClusterFont(size_t start, size_t end);
  void PaintParagraph(const std::u32string& paragraph);
  std::vector<TRun> Runs(size_t start, size_t length, const std::vector<uint8_t>& levels) const;
  std::vector<TRun> VisualRuns(size_t start, size_t length);
  int64_t Width64(size_t start, size_t end) const;
  void DrawLine(size_t start, size_t length);
  // Drawing stops below the box; a layout that is only measured goes on.
  bool Done() const { return Bmp && LineTop >= Height; }

  TBitmap* Bmp;
  int Width, Height;
  TSizedFont& Font;
  const TTextStyle& Style;
  int PixelHeight;
  int LineTop = 0;
  int InkBottom = 0;
  int64_t WidestLine64 = 0;
  // The paragraph being laid out, and per character its level, script,
  // font, advance (26.6 pixels, on the first character of its glyphs) and
  // whether a line may start there.
  const std::u32string* Text = nullptr;
  std::vector<uint8_t> Levels;
  bool RightToLeft = false;
  std::vector<uint32_t> Scripts;
  std::vector<TSizedFont*> CharFonts;
  std::vector<int64_t> Advances64;
  std::vector<uint8_t> Breaks;
  // The runs shaped for the paragraph's widths, which a line made of the
  // same runs (a paragraph on one line, most often) draws without shaping
  // them again.
  std::map<std::tuple<size_t, size_t, bool, TSizedFont*>, std::vector<TShapedGlyph>> Shaped;
  const std::vector<TShapedGlyph>& Shape(const TRun& run);
};

const std::vector<TShapedGlyph>& TShapedPainter::Shape(const TRun& run) {
  const bool rtl = run.Level % 2 == 1;
  std::vector<TShapedGlyph>& glyphs = Shaped[{run.Start, run.Length, rtl, run.Font}];
  if (glyphs.empty() && run.Length > 0)
    glyphs = run.Font->Open().ShaperFace().Shape(*Text, run.Start, run.Length, rtl);
  return glyphs;
}

// The font of a cluster: the face where it has every character that
// draws, else the first font the system offers for one of them that has
// them all, so that a mark stays with its letter; failing that, the font
// of the letter.
TSizedFont* TShapedPainter::ClusterFont(size_t start, size_t end) {
  const std::u32string& text = *Text;
  auto hasAll = [&](TSizedFont* font) {
    for (size_t i = start; i < end; ++i)
      if (!DrawsNoInk(text[i]) && !font->HasChar(text[i])) return false;
    return true;
  };
  if (hasAll(&Font)) return &Font;
  TSizedFont* letterFont = nullptr;
  for (size_t i = start; i < end; ++i) {
    if (DrawsNoInk(text[i]) || Font.HasChar(text[i])) continue;
    TSizedFont* other = Fonts().FindForChar(Style.FaceName, Style.Bold, PixelHeight, text[i]);
    if (other && hasAll(other)) return other;
    if (i == start) letterFont = other;
  }
  if (Font.HasChar(text[start])) return &Font;
  return letterFont ? letterFont : &Font;
}

void TShapedPainter::Begin(const std::u32string& paragraph) {
  Text = &paragraph;
  const size_t n = paragraph.size();
  Levels = ParagraphLevels(paragraph, RightToLeft);
  // Characters of no script of their own go with the script around them.
  Scripts.assign(n, 0);
  uint32_t last = 0;
  for (size_t i = 0; i < n; ++i) {
    if (const uint32_t script = ScriptOf(paragraph[i])) last = script;
    Scripts[i] = last;
  }
  for (size_t i = n; i-- > 0;) {
    if (Scripts[i] != 0) break;
    Scripts[i] = i + 1 < n ? Scripts[i + 1] : 0;
  }
  CharFonts.assign(n, &Font);
  // Clusters matter only where the face lacks a character.
  const bool faceHasAll = std::all_of(paragraph.begin(), paragraph.end(),
                                      [&](char32_t c) { return DrawsNoInk(c) || Font.HasChar(c); });
  const std::vector<uint8_t> clusters =
      faceHasAll ? std::vector<uint8_t>{} : ClusterStarts(paragraph);
  for (size_t start = 0; start < n && !faceHasAll;) {
    size_t end = start + 1;
    while (!clusters[end]) ++end;
    TSizedFont* font = ClusterFont(start, end);
    std::fill(CharFonts.begin() + static_cast<std::ptrdiff_t>(start),
              CharFonts.begin() + static_cast<std::ptrdiff_t>(end), font);
    start = end;
  }
  // The paragraph is shaped once; a line's width is the sum of its
  // characters' advances.
  Advances64.assign(n, 0);
  Shaped.clear();
  for (const TRun& run : Runs(0, n, Levels)) {
    for (const TShapedGlyph& g : Shape(run)) {
      const size_t at = std::min<size_t>(run.Start + g.Cluster, n - 1);
      Advances64[at] += run.Font->Advance64(g.Advance);
    }
  }
  Breaks = LineBreaks(paragraph);
}

std::vector<TShapedPainter::TRun> TShapedPainter::Runs(size_t start, size_t length,
                                                      const std::vector<uint8_t>& levels) const {
  std::vector<TRun> runs;
  for (size_t i = start; i < start + length; ++i) {
    const uint8_t level = levels[i - start];
    if (!runs.empty()) {
      TRun& run = runs.back();
      const size_t prev = i - 1;
      if (run.Level == level && Scripts[prev] == Scripts[i] && CharFonts[prev] == CharFonts[i]) {
        ++run.Length;
        continue;
      }
    }
    runs.push_back({i, 1, level, CharFonts[i]});
  }
  return runs;
}

// The runs of a line from left to right: from the highest level down to the
// lowest odd one, every stretch at that level or above is reversed.
std::vector<TShapedPainter::TRun> TShapedPainter::VisualRuns(size_t start, size_t length) {
  std::vector<TRun> runs =
      Runs(start, length, LineLevels(*Text, Levels, start, length, RightToLeft));
  uint8_t highest = 0, lowestOdd = 0xFF;
  for (const TRun& run : runs) {
    highest = std::max(highest, run.Level);
    if (run.Level % 2 == 1) lowestOdd = std::min(lowestOdd, run.Level);
  }
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].Level < level) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < runs.size() && runs[end].Level >= level) ++end;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                   runs.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
  }
  return runs;
}

int64_t TShapedPainter::Width64(size_t start, size_t end) const {
  int64_t width = 0;
  for (size_t i = start; i < end; ++i) width += Advances64[i];
  return width;
}

// A line is shaped on its own, in visual order, and placed once its height
// is known: its ascent and descent are the largest of every font on it and
// of every glyph's ink, so marks from any font are drawn whole.
void TShapedPainter::DrawLine(size_t start, size_t length) {
  struct TPlaced {
    const TGlyph* Glyph;
    int X;  // from the line's left end to the pen, with the glyph's offset
    int Y;  // the glyph's offset below the baseline
  };
  std::vector<TPlaced> placed;
  int ascent = Font.Ascent, descent = Font.LineHeight - Font.Ascent;
  int64_t pen64 = 0;
  for (const TRun& run : VisualRuns(start, length)) {
    TSizedFont& font = *run.Font;
    ascent = std::max(ascent, font.Ascent);
    descent = std::max(descent, font.LineHeight - font.Ascent);
    for (const TShapedGlyph& g : Shape(run)) {
      const TGlyph& glyph = font.GlyphAt(g.Glyph);
      const int x = static_cast<int>((pen64 + font.Offset64(g.XOffset) + 32) >> 6);
      const int y = -static_cast<int>((font.Offset64(g.YOffset) + 32) >> 6);
      pen64 += font.Advance64(g.Advance);
      if (glyph.Rows == 0) continue;
      placed.push_back({&glyph, x, y});
      ascent = std::max(ascent, glyph.Top - y);
      descent = std::max(descent, glyph.Rows - glyph.Top + y);
    }
  }
  const int lineWidth = static_cast<int>(std::min<int64_t>((pen64 + 32) >> 6, INT32_MAX / 2));
  WidestLine64 = std::max(WidestLine64, pen64);
  const int left = RightToLeft ? Width - lineWidth : 0;
  const int baseline = LineTop + ascent;
  for (const TPlaced& p : placed) {
    InkBottom = std::max(InkBottom, baseline + p.Y - p.Glyph->Top + p.Glyph->Rows);
    const int x = left + p.X + p.Glyph->Left;
    if (Bmp && x < Width && x + p.Glyph->Width > 0)
      BlitGlyph(*Bmp, Style.Color, *p.Glyph, x, baseline + p.Y - p.Glyph->Top);
  }
  LineTop += std::max(1, ascent + descent);
}

void TShapedPainter::Paint(const std::u32string& caption) {
  size_t start = 0;
  while (!Done()) {
    size_t end = start;
    while (end < caption.size() && caption[end] != '\r' && caption[end] != '\n') ++end;
    PaintParagraph(caption.substr(start, end - start));
    if (end == caption.size()) return;
    const bool pair = caption[end] == '\r' && end + 1 < caption.size() && caption[end + 1] == '\n';
    start = end + (pair ? 2 : 1);
  }
}

// Lines break only where the line-breaking rules allow, at the last such
// place whose text still fits; blanks before a break stay on the line they
// end and are not drawn. A stretch with no break that is wider than the box
// stays whole and is cut by the box's edge.
void TShapedPainter::PaintParagraph(const std::u32string& text) {
  Begin(text);
  const size_t n = text.size();
  // Widths in whole pixels, a piece's text and its blanks each rounded, as
  // lines of words between spaces have always been measured.
  auto pixels = [&](size_t start, size_t end) { return (Width64(start, end) + 32) >> 6; };
  size_t lineStart = 0, lineEnd = 0;
  int64_t x = 0;
  bool lineHasText = false;
  for (size_t piece = 0; piece < n;) {
    size_t next = piece + 1;
    while (!Breaks[next]) ++next;
    size_t textEnd = next;
    while (textEnd > piece && Hangs(text[textEnd - 1])) --textEnd;
    if (textEnd == piece) {  // blanks that open the paragraph
      x += pixels(piece, next);
      piece = next;
      continue;
    }
    const int64_t textWidth = pixels(piece, textEnd);
    if (lineHasText && x + textWidth > Width) {
      DrawLine(lineStart, lineEnd - lineStart);
      if (Done()) return;
      lineStart = piece;
      x = 0;
    }
    x += textWidth + pixels(textEnd, next);
    lineEnd = textEnd;
    lineHasText = true;
    piece = next;
  }
  if (lineHasText) {
    DrawLine(lineStart, lineEnd - lineStart);
  } else {
    LineTop += Font.LineHeight;  // an empty line, or one of blanks only
  }
}

std::vector<size_t> TShapedPainter::VisualOrder(const std::u32string& line) {
  Begin(line);
  std::vector<size_t> order;
  for (const TRun& run : VisualRuns(0, line.size())) {
    for (size_t k = 0; k < run.Length; ++k)
      order.push_back(run.Level % 2 == 1 ? run.Start + run.Length - 1 - k : run.Start + k);
  }
  return order;
}

std::vector<TLaidGlyph> TShapedPainter::Glyphs(const std::u32string& line) {
  Begin(line);
  std::vector<TLaidGlyph> out;
  for (const TRun& run : VisualRuns(0, line.size())) {
    TOpenFace& face = run.Font->Open();
    const bool rtl = run.Level % 2 == 1;
    for (const TShapedGlyph& g : face.ShaperFace().Shape(line, run.Start, run.Length, rtl)) {
      out.push_back({run.Start, run.Length, run.Level % 2 == 1, face.Path, face.Index, g.Glyph,
                     g.Cluster, g.Advance, g.XOffset, g.YOffset});
    }
  }
  return out;
}

// Text beyond the code page as it is laid out: clusters composed.
std::optional<std::u32string> ShapedText(const std::string& caption) {
  std::optional<std::u32string> text = Utf8ToCodePoints(caption);
  if (text) *text = ComposeClusters(*text);
  return text;
}

}  // namespace

void DrawCaption(TBitmap& bmp, const TTextStyle& style, const std::string& caption) {
  if (bmp.Width <= 0 || bmp.Height <= 0 || caption.empty()) return;
  TSizedFont* font = Fonts().Find(style.FaceName, style.Bold, EmHeight(style.PixelHeight));
  if (!font) return;
  // Text the code page can hold is drawn byte by byte as it always was, so
  // that such captions look the same whichever encoding their file has.
  if (const std::optional<std::string> bytes = Utf8ToWindows1252(caption)) {
    TCaptionPainter(bmp, *font, style.Color).Paint(*bytes);
    return;
  }
  if (const std::optional<std::u32string> text = ShapedText(caption))
    TShapedPainter(&bmp, bmp.Width, bmp.Height, *font, style, EmHeight(style.PixelHeight)).Paint(*text);
}

TCaptionFit CaptionFit(const TTextStyle& style, const std::string& caption, int width, int height) {
  if (width <= 0 || height <= 0 || caption.empty() || Utf8ToWindows1252(caption)) return {};
  TSizedFont* font = Fonts().Find(style.FaceName, style.Bold, EmHeight(style.PixelHeight));
  const std::optional<std::u32string> text = ShapedText(caption);
  if (!font || !text) return {};
  TShapedPainter painter(nullptr, width, height, *font, style, EmHeight(style.PixelHeight));
  painter.Paint(*text);
  return painter.Overflow();
}

std::vector<size_t> CaptionVisualOrder(const TTextStyle& style, const std::string& line) {
  TSizedFont* font = Fonts().Find(style.FaceName, style.Bold, EmHeight(style.PixelHeight));
  const std::optional<std::u32string> text = ShapedText(line);
  if (!font || !text) return {};
  return TShapedPainter(nullptr, 1, 1, *font, style, EmHeight(style.PixelHeight)).VisualOrder(*text);
}

std::vector<TLaidGlyph> ShapeCaptionLine(const TTextStyle& style, const std::string& line) {
  TSizedFont* font = Fonts().Find(style.FaceName, style.Bold, EmHeight(style.PixelHeight));
  const std::optional<std::u32string> text = ShapedText(line);
  if (!font || !text) return {};
  return TShapedPainter(nullptr, 1, 1, *font, style, EmHeight(style.PixelHeight)).Glyphs(*text);
}

std::u32string CharactersNoFontHas(const std::string& faceName, const std::string& text) {
  const std::optional<std::u32string> chars = ShapedText(text);
  if (!chars) return {};
  std::u32string missing;
  TSizedFont* font = nullptr;
  bool fontSought = false;
  for (const char32_t c : *chars) {
    if (DrawsNoInk(c) || missing.find(c) != std::u32string::npos) continue;
    if (!fontSought) {
      font = Fonts().Find(faceName, false, kDefaultPixelHeight);
      fontSought = true;
    }
    if ((font && font->HasChar(c)) || FallbackHasChar(faceName, c)) continue;
    missing += c;
  }
  return missing;
}

std::vector<TMissingScript> ScriptsNoFontHas(const std::string& faceName, const std::string& text) {
  const std::u32string missing = CharactersNoFontHas(faceName, text);
  std::vector<TMissingScript> scripts;
  if (missing.empty()) return scripts;
  // Each character's script, marks and punctuation taking the one before them.
  const std::u32string chars = ShapedText(text).value_or(U"");
  std::string last;
  for (const char32_t c : chars) {
    std::string code = ScriptCodeOf(c);
    if (code.empty()) code = last.empty() ? "Zyyy" : last;
    if (code != "Zzzz") last = code;
    if (missing.find(c) == std::u32string::npos) continue;
    const std::string name = ScriptName(code);
    auto group = std::find_if(scripts.begin(), scripts.end(),
                              [&](const TMissingScript& s) { return s.Script == name; });
    if (group == scripts.end())
      group = scripts.insert(scripts.end(), {name, FontPackageForScript(code), U""});
    if (group->Characters.find(c) == std::u32string::npos) group->Characters += c;
  }
  return scripts;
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
