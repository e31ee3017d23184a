// Caption drawing. Menus were laid out against Windows text output, so the
// metrics (Windows ascent and descent from the OS/2 table), the lack of
// kerning and the wrapping rules follow what those layouts were made with;
// only the glyph shapes come from whatever fonts the system has (font_lookup).
#include "text/text_render.h"

#include "formats/codepage.h"
#include "text/caption_shaper.h"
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
    const FT_Size_Metrics& metrics = face->size->metrics;
    Ascent = static_cast<int>((metrics.ascender + 32) >> 6);
    LineHeight = static_cast<int>((metrics.ascender - metrics.descender + 32) >> 6);
  }
  // A line must move down, or the next line would be drawn over this one.
  LineHeight = std::max(LineHeight, 1);
}

TGlyph TSizedFont::Load(FT_UInt index) {
  TGlyph glyph;
  const FT_Face face = Face.Face.get();
  if (!Face.UseSize(PixelHeight)) return glyph;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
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

void BlitGlyph(TBitmap& bmp, uint32_t color, const TGlyph& glyph, int left, int top) {
  const int x0 = std::max(0, -left);
  const int x1 = std::min(glyph.Width, bmp.Width - left);
  const int y0 = std::max(0, -top);
  const int y1 = std::min(glyph.Rows, bmp.Height - top);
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

// Captions with characters beyond the code page: paragraphs as in the byte
// layout, each split into runs of one direction, script and font, shaped,
// wrapped between words by the same rules, and each line put in visual
// order before it is drawn.
class TShapedPainter {
public:
  TShapedPainter(TBitmap& bmp, TSizedFont& font, const TTextStyle& style, int pixelHeight)
      : Bmp(bmp), Font(font), Style(style), PixelHeight(pixelHeight) {}

  void Paint(const std::u32string& caption);
  // One line, unwrapped: its characters' indexes in the order they are drawn.
  std::vector<size_t> VisualOrder(const std::u32string& line);
  std::vector<TLaidGlyph> Glyphs(const std::u32string& line);

private:
  struct TRun {
    size_t Start = 0;
    size_t Length = 0;
    uint8_t Level = 0;
    TSizedFont* Font = nullptr;
  };

  void Begin(const std::u32string& paragraph);
  void PaintParagraph(const std::u32string& paragraph);
  std::vector<TRun> Runs(size_t start, size_t length, const std::vector<uint8_t>& levels) const;
  std::vector<TRun> VisualRuns(size_t start, size_t length);
  int Measure(size_t start, size_t length);
  void DrawLine(size_t start, size_t length);
  bool BelowBitmap() const { return LineTop >= Bmp.Height; }

  TBitmap& Bmp;
  TSizedFont& Font;
  const TTextStyle& Style;
  int PixelHeight;
  int LineTop = 0;
  // The paragraph being laid out, and per character its level, script and font.
  const std::u32string* Text = nullptr;
  std::vector<uint8_t> Levels;
  bool RightToLeft = false;
  std::vector<uint32_t> Scripts;
  std::vector<TSizedFont*> CharFonts;
};

void TShapedPainter::Begin(const std::u32string& paragraph) {
  Text = &paragraph;
  Levels = ParagraphLevels(paragraph, RightToLeft);
  // Characters of no script of their own go with the script around them.
  Scripts.assign(paragraph.size(), 0);
  uint32_t last = 0;
  for (size_t i = 0; i < paragraph.size(); ++i) {
    if (const uint32_t script = ScriptOf(paragraph[i])) last = script;
    Scripts[i] = last;
  }
  for (size_t i = paragraph.size(); i-- > 0;) {
    if (Scripts[i] != 0) break;
    Scripts[i] = i + 1 < paragraph.size() ? Scripts[i + 1] : 0;
  }
  CharFonts.assign(paragraph.size(), &Font);
  for (size_t i = 0; i < paragraph.size(); ++i) {
    const char32_t c = paragraph[i];
    if (c <= ' ' || Font.HasChar(c)) continue;
    if (TSizedFont* other = Fonts().FindForChar(Style.FaceName, Style.Bold, PixelHeight, c))
      CharFonts[i] = other;
  }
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

// As in the byte layout, past the right edge only "too wide" matters.
int TShapedPainter::Measure(size_t start, size_t length) {
  int64_t width64 = 0;
  const auto first = Levels.begin() + static_cast<std::ptrdiff_t>(start);
  const std::vector<uint8_t> levels(first, first + static_cast<std::ptrdiff_t>(length));
  for (const TRun& run : Runs(start, length, levels)) {
    if (width64 > (int64_t{Bmp.Width} << 6)) break;
    TShaperFace& shaper = run.Font->Open().ShaperFace();
    for (const TShapedGlyph& g : shaper.Shape(*Text, run.Start, run.Length, run.Level % 2 == 1))
      width64 += run.Font->Advance64(g.Advance);
  }
  return static_cast<int>(std::min<int64_t>((width64 + 32) >> 6, int64_t{Bmp.Width} + 1));
}

void TShapedPainter::DrawLine(size_t start, size_t length) {
  const int baseline = LineTop + Font.Ascent;
  int64_t pen64 = 0;
  for (const TRun& run : VisualRuns(start, length)) {
    TSizedFont& font = *run.Font;
    for (const TShapedGlyph& g :
         font.Open().ShaperFace().Shape(*Text, run.Start, run.Length, run.Level % 2 == 1)) {
      if ((pen64 >> 6) >= Bmp.Width) return;
      const TGlyph& glyph = font.GlyphAt(g.Glyph);
      const int x = static_cast<int>((pen64 + font.Offset64(g.XOffset) + 32) >> 6);
      const int y = baseline - static_cast<int>((font.Offset64(g.YOffset) + 32) >> 6);
      BlitGlyph(Bmp, Style.Color, glyph, x + glyph.Left, y - glyph.Top);
      pen64 += font.Advance64(g.Advance);
    }
  }
}

void TShapedPainter::Paint(const std::u32string& caption) {
  size_t start = 0;
  while (!BelowBitmap()) {
    size_t end = start;
    while (end < caption.size() && caption[end] != '\r' && caption[end] != '\n') ++end;
    PaintParagraph(caption.substr(start, end - start));
    if (end == caption.size()) return;
    LineTop += Font.LineHeight;
    const bool pair = caption[end] == '\r' && end + 1 < caption.size() && caption[end + 1] == '\n';
    start = end + (pair ? 2 : 1);
  }
}

// The word wrap of the byte layout, on shaped widths: spaces before a word
// travel with it and are dropped at a wrap. A line is drawn whole once its
// last word is known, since its words may run right to left.
void TShapedPainter::PaintParagraph(const std::u32string& text) {
  Begin(text);
  auto spaceAt = [&](size_t i) { return text[i] == ' '; };
  size_t lineStart = 0, lineEnd = 0;
  int x = 0;
  bool lineHasWord = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t wordStart = at;
    while (wordStart < text.size() && spaceAt(wordStart)) ++wordStart;
    if (wordStart == text.size()) break;  // trailing spaces leave no ink
    size_t wordEnd = wordStart;
    while (wordEnd < text.size() && !spaceAt(wordEnd)) ++wordEnd;
    const int gap = Measure(at, wordStart - at);
    const int word = Measure(wordStart, wordEnd - wordStart);
    if (lineHasWord && x + gap + word > Bmp.Width) {
      DrawLine(lineStart, lineEnd - lineStart);
      LineTop += Font.LineHeight;
      if (BelowBitmap()) return;
      lineStart = wordStart;
      x = word;
    } else {
      x += gap + word;
    }
    lineEnd = wordEnd;
    lineHasWord = true;
    at = wordEnd;
  }
  if (lineHasWord) DrawLine(lineStart, lineEnd - lineStart);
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
  const std::optional<std::u32string> text = Utf8ToCodePoints(caption);
  if (text) TShapedPainter(bmp, *font, style, EmHeight(style.PixelHeight)).Paint(*text);
}

std::vector<size_t> CaptionVisualOrder(const TTextStyle& style, const std::string& line) {
  TSizedFont* font = Fonts().Find(style.FaceName, style.Bold, EmHeight(style.PixelHeight));
  const std::optional<std::u32string> text = Utf8ToCodePoints(line);
  if (!font || !text) return {};
  TBitmap none(1, 1, 0u);
  return TShapedPainter(none, *font, style, EmHeight(style.PixelHeight)).VisualOrder(*text);
}

std::vector<TLaidGlyph> ShapeCaptionLine(const TTextStyle& style, const std::string& line) {
  TSizedFont* font = Fonts().Find(style.FaceName, style.Bold, EmHeight(style.PixelHeight));
  const std::optional<std::u32string> text = Utf8ToCodePoints(line);
  if (!font || !text) return {};
  TBitmap none(1, 1, 0u);
  return TShapedPainter(none, *font, style, EmHeight(style.PixelHeight)).Glyphs(*text);
}

namespace {

// Characters that steer shaping and direction and draw nothing: zero-width
// spaces and joiners, direction marks and embeddings, variation selectors,
// the byte-order mark.
bool DrawsNoInk(char32_t c) {
  return c <= ' ' || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

}  // namespace

std::u32string CharactersNoFontHas(const std::string& faceName, const std::string& text) {
  const std::optional<std::u32string> chars = Utf8ToCodePoints(text);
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
