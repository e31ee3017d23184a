// Captions are checked by where ink lands on a plain background. Exact
// positions come from Liberation Sans, which fontconfig offers for "Arial":
// units per em 2048, Windows ascent 1854 and descent 434; at 16 pixels an
// "a" or "b" advances 9 pixels, a space 4, an "M" or "m" 13.
#include "text/text_render.h"
#include "formats/codepage.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPaper = MakePixel(230, 40, 200);
constexpr uint32_t kInk = MakePixel(10, 220, 60);

TTextStyle Style(int pixelHeight = 16, bool bold = false, std::string face = "Arial") {
  return TTextStyle{std::move(face), pixelHeight, bold, kInk};
}

// The caption as written in a Windows-1252 file; DrawCaption takes it as the
// reader hands it on, in UTF-8.
TBitmap Render(const std::string& caption, const TTextStyle& style, int width = 200,
               int height = 80) {
  TBitmap bmp(width, height, kPaper);
  DrawCaption(bmp, style, Windows1252ToUtf8(caption));
  return bmp;
}

// Inclusive bounds of ink; Right < Left when there is none.
struct TBox {
  int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
  bool Empty() const { return Right < Left; }
  void Add(int x, int y) {
    Left = std::min(Left, x), Right = std::max(Right, x);
    Top = std::min(Top, y), Bottom = std::max(Bottom, y);
  }
};

TBox InkBounds(const TBitmap& bmp) {
  TBox box;
  for (int y = 0; y < bmp.Height; ++y)
    for (int x = 0; x < bmp.Width; ++x)
      if (bmp.At(x, y) != kPaper) box.Add(x, y);
  return box;
}

// Runs of inked rows divided by blank rows: one per line of text, as long as
// the text has no descenders to bridge the gap.
std::vector<TBox> InkLines(const TBitmap& bmp) {
  std::vector<TBox> lines;
  bool previousRowInked = false;
  for (int y = 0; y < bmp.Height; ++y) {
    bool inked = false;
    for (int x = 0; x < bmp.Width; ++x) {
      if (bmp.At(x, y) == kPaper) continue;
      if (!inked && !previousRowInked) lines.emplace_back();
      inked = true;
      lines.back().Add(x, y);
    }
    previousRowInked = inked;
  }
  return lines;
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// How far the whole image moved from the paper, summed over channels.
long InkAmount(const TBitmap& bmp) {
  long amount = 0;
  for (const uint32_t pixel : bmp.Pixels)
    for (const int shift : {0, 8, 16}) amount += std::abs(Channel(pixel, shift) - Channel(kPaper, shift));
  return amount;
}

bool IsBetween(uint32_t pixel, uint32_t a, uint32_t b) {
  for (const int shift : {0, 8, 16}) {
    const int value = Channel(pixel, shift);
    if (value < std::min(Channel(a, shift), Channel(b, shift)) ||
        value > std::max(Channel(a, shift), Channel(b, shift)))
      return false;
  }
  return (pixel >> 24) == (a >> 24);
}

TEST(TextRender, BreaksStartEveryLineAtTheLeftEdge) {
  const auto lines = InkLines(Render("One\r\nTwo\r\nThree", Style()));
  ASSERT_EQ(lines.size(), 3u);
  for (const TBox& line : lines) EXPECT_LE(line.Left, 1);
}

TEST(TextRender, BaselinesFollowTheWindowsAscentAndLineHeight) {
  struct TCase {
    int PixelHeight, Ascent, LineHeight;
  };
  for (const TCase& c : {TCase{11, 10, 12}, TCase{16, 14, 18}, TCase{20, 18, 22},
                         TCase{32, 29, 36}, TCase{-20, 18, 22}}) {
    SCOPED_TRACE(c.PixelHeight);
    // H stands on the baseline, so its last inked row is the one above it.
    const auto lines = InkLines(Render("H\r\nH", Style(c.PixelHeight), 100, 100));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Bottom, c.Ascent - 1);
    EXPECT_EQ(lines[1].Bottom, c.LineHeight + c.Ascent - 1);
  }
}

TEST(TextRender, EmptyLinesAdvanceOneLineHeightEach) {
  struct TCase {
    const char* Caption;
    int Distance;
  };
  for (const TCase& c : {TCase{"T\r\nT", 18}, TCase{"T\r\n\r\nT", 36}, TCase{"T\n\nT", 36},
                         TCase{"T\r\r\r\nT", 54}}) {
    SCOPED_TRACE(c.Caption);
    const auto lines = InkLines(Render(c.Caption, Style()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].Top - lines[0].Top, c.Distance);
  }
}

TEST(TextRender, WrapsBeforeAWordThatWouldPassTheRightEdge) {
  struct TCase {
    const char* Caption;
    int Width;
    size_t Lines;
  };
  const TCase cases[] = {
      {"aaa bbb", 200, 1},
      {"aaa bbb", 58, 1},  // ends exactly on the edge
      {"aaa bbb", 57, 2},
      {"aaa bbb", 45, 2},
      {"aaa     bbb", 45, 2},
      {"aaa bbb aaa", 65, 2},
      {"aaa bbb aaa", 10, 3},  // every word on its own line, however narrow
      {"aa Mmmmmmmmmm bb", 40, 3},  // the long word takes a line to itself
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Caption << " in " << c.Width);
    const auto lines = InkLines(Render(c.Caption, Style(), c.Width));
    ASSERT_EQ(lines.size(), c.Lines);
    // Spaces at a wrap are dropped, not carried to the start of the next line.
    for (const TBox& line : lines) EXPECT_LE(line.Left, 1);
  }
}

TEST(TextRender, AWordWiderThanTheBitmapStaysWholeAndIsCut) {
  // The edge at 33 runs through the third letter, columns 27 to 38.
  const auto lines = InkLines(Render("Mmmmmmmmmm", Style(), 33));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Right, 32);
}

TEST(TextRender, LeadingSpacesOfAParagraphAreKept) {
  const TBox plain = InkBounds(Render("H", Style()));
  const TBox indented = InkBounds(Render("    H", Style()));
  EXPECT_EQ(indented.Left - plain.Left, 4 * 4);
}

TEST(TextRender, EquivalentCaptionsAndHeightsDrawTheSame) {
  struct TCase {
    const char* A;
    int HeightA;
    const char* B;
    int HeightB;
  };
  const TCase cases[] = {
      {"One\rTwo", 16, "One\r\nTwo", 16},
      {"One\nTwo", 16, "One\r\nTwo", 16},
      {"a\tb", 16, "a b", 16},
      {"Hi   ", 16, "Hi", 16},
      {"Hi", 0, "Hi", 16},
      {"Hi", -32, "Hi", 32},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.A << " at " << c.HeightA);
    EXPECT_EQ(Render(c.A, Style(c.HeightA)).Pixels, Render(c.B, Style(c.HeightB)).Pixels);
  }
}

TEST(TextRender, TallerPixelHeightDrawsTallerInk) {
  const TBox small = InkBounds(Render("H", Style(16)));
  const TBox large = InkBounds(Render("H", Style(32)));
  EXPECT_GE(large.Bottom - large.Top + 1, 2 * (small.Bottom - small.Top + 1) - 2);
}

TEST(TextRender, InkTakesTheRequestedColourBlendedOverThePaper) {
  const TBitmap bmp = Render("Hello", Style(32));
  // The stems of H are fully covered at this size.
  EXPECT_NE(std::find(bmp.Pixels.begin(), bmp.Pixels.end(), kInk), bmp.Pixels.end());
  for (const uint32_t pixel : bmp.Pixels) ASSERT_TRUE(IsBetween(pixel, kPaper, kInk)) << std::hex << pixel;
}

TEST(TextRender, BoldDrawsMoreInk) {
  const long normal = InkAmount(Render("Hello World", Style(16, false)));
  const long bold = InkAmount(Render("Hello World", Style(16, true)));
  EXPECT_GT(bold, normal + normal / 5);
}

// Any installed outline family that has nothing heavier than regular; empty
// when there is none, as on a machine with only the project's own fonts.
std::string FamilyWithoutBold() {
  if (!FcInit()) return "";
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::map<std::string, int> heaviest;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      int& known = heaviest.try_emplace(reinterpret_cast<const char*>(family), 0).first->second;
      known = std::max(known, weight);
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  for (const auto& [family, weight] : heaviest)
    if (weight < FC_WEIGHT_DEMIBOLD) return family;
  return "";
}

TEST(TextRender, BoldIsMadeUpForAFamilyWithoutIt) {
  const std::string family = FamilyWithoutBold();
  if (family.empty()) GTEST_SKIP() << "every installed family has a bold face";
  SCOPED_TRACE(family);
  const long normal = InkAmount(Render("Hello World", Style(16, false, family)));
  const long bold = InkAmount(Render("Hello World", Style(16, true, family)));
  EXPECT_GT(bold, normal + normal / 5);
}

TEST(TextRender, AnUnknownFaceFallsBackToAnInstalledOne) {
  for (const bool bold : {false, true}) {
    const auto lines = InkLines(Render("One\r\nTwo", Style(16, bold, "No Such Face Qwxz")));
    EXPECT_EQ(lines.size(), 2u) << bold;
  }
  EXPECT_EQ(InkLines(Render("One\r\nTwo", Style(16, false, ""))).size(), 2u);
}

TEST(TextRender, BytesAreReadAsWindows1252) {
  // Without the 0x80-0x9F table these would all be the same missing-glyph box.
  const std::string bytes = "\x80\x8A\x91\x92\x93\x94\x99\xE9Se";
  std::set<std::vector<uint32_t>> seen;
  for (const char byte : bytes) {
    const TBitmap bmp = Render(std::string(1, byte), Style(), 24, 24);
    EXPECT_FALSE(InkBounds(bmp).Empty()) << std::hex << (byte & 0xFF);
    EXPECT_TRUE(seen.insert(bmp.Pixels).second) << std::hex << (byte & 0xFF);
  }
}

TEST(TextRender, PixelsAwayFromTheGlyphsKeepTheBackdrop) {
  TBitmap bmp(60, 40);
  for (int y = 0; y < bmp.Height; ++y)
    for (int x = 0; x < bmp.Width; ++x)
      bmp.Row(y)[x] = MakePixel(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 6), 90);
  const TBitmap backdrop = bmp;
  // The j reaches left of the pen: that part must be cut, not wrapped round
  // onto the end of the row above.
  DrawCaption(bmp, Style(), "jH");
  bool changed = false;
  for (int y = 0; y < bmp.Height; ++y)
    for (int x = 0; x < bmp.Width; ++x) {
      if (bmp.At(x, y) == backdrop.At(x, y)) continue;
      changed = true;
      EXPECT_TRUE(x < 20 && y < 18) << x << "," << y;
      EXPECT_TRUE(IsBetween(bmp.At(x, y), backdrop.At(x, y), kInk)) << x << "," << y;
    }
  EXPECT_TRUE(changed);
}

TEST(TextRender, FontsReleasedAfterLoadingOpenAgainWhenNeeded) {
  const TBitmap before = Render("Caption Wj", Style(18, true));
  ReleaseFonts();
  const TBitmap after = Render("Caption Wj", Style(18, true));
  EXPECT_EQ(before.Pixels, after.Pixels);
}

TEST(TextRender, SwitchingSizesKeepsEachSizeItsOwnGlyphs) {
  // Unusual heights, so that no other test has drawn these glyphs already:
  // the Z and z at 13 are first drawn while the face was last set to 29.
  const TBox h = InkBounds(Render("H", Style(13)));
  Render("H", Style(29));
  const TBox z = InkBounds(Render("Zz", Style(13)));
  EXPECT_EQ(z.Top, h.Top);
  EXPECT_EQ(z.Bottom, h.Bottom);
}

TEST(TextRender, TinyAndEmptyBitmapsAreDrawnIntoWithoutStrayWrites) {
  const std::string caption = "Wj \xC9norme\r\nMmmmm mmm\r\n\r\njjj";
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{0, 0}, {0, 5}, {5, 0}, {1, 1}, {3, 3}})
    for (const int pixelHeight : {1, 16, 100, -100, INT_MAX, INT_MIN})
      for (const bool bold : {false, true}) {
        TBitmap bmp(width, height, kPaper);
        DrawCaption(bmp, Style(pixelHeight, bold), Windows1252ToUtf8(caption));
        EXPECT_EQ(bmp.Pixels.size(), static_cast<size_t>(width) * height);
      }
}

TEST(TextRender, AnEmptyCaptionDrawsNothing) {
  EXPECT_TRUE(InkBounds(Render("", Style())).Empty());
  EXPECT_TRUE(InkBounds(Render("   \r\n  ", Style())).Empty());
}

}  // namespace
