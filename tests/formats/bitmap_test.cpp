// The clipped rectangle copy and blend. The source carries a pattern naming
// each pixel's column and row; the destination starts as plain paper, so
// every changed pixel is one the copy wrote. Each case is checked against a
// plain per-pixel reference over the whole destination and against a pixel
// count worked out by hand; the blend clips as the copy does and rounds as
// exact arithmetic does.
#include "formats/bitmap.h"
#include "support/reference_copy.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

constexpr uint32_t kPaper = 0xFFFFFF;

TBitmap Pattern(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Row(y)[x] = 0x100000u | (uint32_t(x) << 8) | uint32_t(y);
  return b;
}

// A w x h image whose pixel memory runs on for two more rows: whatever lands
// there, or is read from there, came from past the image's last row.
TBitmap WithRowsBelow(TBitmap b, uint32_t below) {
  const int h = b.Height;
  b.Pixels.resize(static_cast<size_t>(b.Width) * (h + 2), below);
  b.Height = h;
  return b;
}

// Counts the pixels that are not paper, the rows below the image included.
int Changed(const TBitmap& b) {
  int n = 0;
  for (const uint32_t p : b.Pixels) n += p != kPaper;
  return n;
}

struct TCopyCase {
  const char* Name;
  int Dx, Dy, Sx, Sy, W, H;
  int Copied;  // pixels written into the 10 x 8 destination from the 6 x 5 source
};

void PrintTo(const TCopyCase& c, std::ostream* os) { *os << c.Name; }

class CopyRectTest : public ::testing::TestWithParam<TCopyCase> {};

TEST_P(CopyRectTest, CopiesOnlyWhatLiesInsideBoth) {
  const TCopyCase& c = GetParam();
  const TBitmap src = WithRowsBelow(Pattern(6, 5), 0x777777);
  TBitmap dst = WithRowsBelow(TBitmap(10, 8, kPaper), kPaper);
  TBitmap want = dst;
  ReferenceCopy(want, c.Dx, c.Dy, src, c.Sx, c.Sy, c.W, c.H);

  CopyRect(dst, c.Dx, c.Dy, src, c.Sx, c.Sy, c.W, c.H);

  EXPECT_EQ(Diff(want, dst), "");
  EXPECT_EQ(Changed(dst), c.Copied);
  EXPECT_EQ(Diff(Pattern(6, 5), src), "");
  EXPECT_EQ(src.Pixels.size(), 6u * 7u);
}

// An opaque image with alpha blends to exactly what a copy gives, so the
// blend is held to every clipping case of the copy.
TEST_P(CopyRectTest, BlendClipsAsTheCopyDoes) {
  const TCopyCase& c = GetParam();
  TBitmap src = WithRowsBelow(Pattern(6, 5), 0x777777);
  for (uint32_t& p : src.Pixels) p |= 0xFF000000u;
  src.Alpha = true;
  TBitmap dst = WithRowsBelow(TBitmap(10, 8, kPaper), kPaper);
  TBitmap want = dst;
  ReferenceCopy(want, c.Dx, c.Dy, Pattern(6, 5), c.Sx, c.Sy, c.W, c.H);

  DrawRect(dst, c.Dx, c.Dy, src, c.Sx, c.Sy, c.W, c.H);

  EXPECT_EQ(Diff(want, dst), "");
  EXPECT_EQ(Changed(dst), c.Copied);
}

INSTANTIATE_TEST_SUITE_P(
    CopyRect, CopyRectTest,
    ::testing::Values(
        TCopyCase{"Inside", 2, 1, 1, 1, 4, 3, 12},
        TCopyCase{"WholeSource", 0, 0, 0, 0, 6, 5, 30},
        TCopyCase{"PastDestinationLeft", -2, 1, 0, 0, 4, 3, 6},
        TCopyCase{"PastDestinationTop", 1, -2, 0, 0, 4, 3, 4},
        TCopyCase{"PastDestinationRight", 8, 1, 0, 0, 4, 3, 6},
        TCopyCase{"PastDestinationBottom", 1, 6, 0, 0, 4, 3, 8},
        TCopyCase{"PastSourceLeft", 2, 1, -1, 0, 4, 3, 9},
        TCopyCase{"PastSourceTop", 2, 1, 0, -2, 4, 3, 4},
        TCopyCase{"PastSourceRight", 2, 1, 4, 0, 4, 3, 6},
        TCopyCase{"PastSourceBottom", 2, 1, 0, 3, 4, 4, 8},
        TCopyCase{"PastBothOnEverySide", -1, -1, -1, -1, 12, 10, 30},
        TCopyCase{"SourceAndDestinationCutDifferently", 6, -1, -2, 2, 6, 6, 4},
        TCopyCase{"WhollyRightOfDestination", 10, 0, 0, 0, 6, 5, 0},
        TCopyCase{"WhollyLeftOfDestination", -4, 0, 0, 0, 4, 5, 0},
        TCopyCase{"WhollyBelowDestination", 0, 8, 0, 0, 6, 5, 0},
        TCopyCase{"WhollyRightOfSource", 0, 0, 6, 0, 4, 5, 0},
        TCopyCase{"WhollyAboveSource", 0, 0, 0, -3, 4, 3, 0},
        TCopyCase{"ZeroWidth", 1, 1, 0, 0, 0, 3, 0},
        TCopyCase{"NegativeWidth", 5, 1, 3, 0, -3, 3, 0},
        TCopyCase{"NegativeHeight", 1, 5, 0, 3, 3, -3, 0},
        TCopyCase{"NegativeBoth", 5, 5, 3, 3, -2, -2, 0},
        TCopyCase{"HugeSize", 0, 0, 0, 0, INT_MAX, INT_MAX, 30},
        TCopyCase{"HugeSizeAtIntMaxDestination", INT_MAX, INT_MAX, 0, 0, INT_MAX, INT_MAX, 0},
        TCopyCase{"HugeSizeFromIntMinDestination", INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX, 0},
        TCopyCase{"HugeSizeFromIntMinSource", 0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0},
        TCopyCase{"IntMaxSourceOrigin", 0, 0, INT_MAX, INT_MAX, 4, 4, 0},
        // Both origins far to the left: only offsets beyond 2^31 - 6 reach
        // inside, where 32-bit sums would have overflowed.
        TCopyCase{"FarOriginsHugeSize", -2147483000, 0, -2147483000, 0, INT_MAX, 5, 30}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(CopyRectEmpty, EmptyBitmapsTakeAndGiveNothing) {
  const TBitmap empty;
  TBitmap dst(4, 4, kPaper);
  CopyRect(dst, 0, 0, empty, 0, 0, 4, 4);
  EXPECT_EQ(Changed(dst), 0);

  TBitmap none;
  CopyRect(none, 0, 0, Pattern(3, 3), 0, 0, 3, 3);
  EXPECT_TRUE(none.Pixels.empty());
}

// Copying or blending within one bitmap reads the source as it was before,
// whichever way the rectangles overlap.
TEST(CopyRectOverlap, SameBitmapCopiesFromTheOriginalPixels) {
  struct TShift {
    int Dx, Dy;
  };
  for (const TShift s : {TShift{1, 1}, TShift{-1, -1}, TShift{1, -1}, TShift{-1, 1},
                         TShift{0, 2}, TShift{2, 0}}) {
    SCOPED_TRACE(testing::Message() << "shift " << s.Dx << "," << s.Dy);
    TBitmap image = Pattern(8, 8);
    TBitmap want = image;
    ReferenceCopy(want, 2 + s.Dx, 2 + s.Dy, Pattern(8, 8), 2, 2, 4, 4);

    CopyRect(image, 2 + s.Dx, 2 + s.Dy, image, 2, 2, 4, 4);

    EXPECT_EQ(Diff(want, image), "");

    // The same for an opaque image with alpha, which blends to a copy.
    TBitmap opaque = Pattern(8, 8);
    for (uint32_t& p : opaque.Pixels) p |= 0xFF000000u;
    opaque.Alpha = true;
    TBitmap wantOpaque = opaque;
    ReferenceCopy(wantOpaque, 2 + s.Dx, 2 + s.Dy, TBitmap(opaque), 2, 2, 4, 4);

    BlendRect(opaque, 2 + s.Dx, 2 + s.Dy, opaque, 2, 2, 4, 4);

    EXPECT_EQ(Diff(wantOpaque, opaque), "");
  }
}

// One pixel blended into the middle of three: out = (src * a + dst *
// (255 - a)) / 255 per channel, rounded to nearest; the guards stay.
TEST(BlendRect, LaysEachPixelOverTheDestinationByItsAlpha) {
  struct Case {
    uint32_t Alpha, Src, Dst, Want;
  };
  const Case cases[] = {
      {0, 0xC86400, 0x64C8FF, 0x64C8FF},
      {255, 0xC86400, 0x64C8FF, 0xC86400},
      {128, 0xC86400, 0x64C8FF, 0x96967F},  // 150.2, 150.3, 127.0
      {128, 0x010000, 0x000000, 0x010000},  // 0.502 rounds up
      {127, 0x010000, 0x000000, 0x000000},  // 0.498 rounds down
      {1, 0xFFFFFF, 0x000000, 0x010101},
      {254, 0x000000, 0xFFFFFF, 0x010101},
      {128, 0xFFFFFF, 0x12000000, 0x12808080},  // the destination's top byte stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.Alpha << std::hex << " src " << c.Src
                                    << " dst " << c.Dst);
    TBitmap src(1, 1, c.Alpha << 24 | c.Src);
    src.Alpha = true;
    TBitmap dst(3, 1, c.Dst);
    dst.Row(0)[0] = dst.Row(0)[2] = kPaper;

    BlendRect(dst, 1, 0, src, 0, 0, 1, 1);

    EXPECT_EQ(dst.At(1, 0), c.Want);
    EXPECT_EQ(dst.At(0, 0), kPaper);
    EXPECT_EQ(dst.At(2, 0), kPaper);
  }
}

// The integer formula against exact arithmetic, for every channel value
// and alpha.
TEST(BlendRect, ChannelRoundsAsExactArithmeticForEveryInput) {
  int wrong = 0;
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t s = 0; s < 256; ++s)
      for (uint32_t d = 0; d < 256; ++d) {
        const double exact = (double(s) * a + double(d) * (255 - a)) / 255;
        wrong += BlendChannel(s, d, a) != static_cast<uint32_t>(std::lround(exact));
      }
  EXPECT_EQ(wrong, 0);
}

TEST(DrawRect, CopiesAnImageWithoutAlphaWordForWord) {
  TBitmap src(2, 1, 0x00123456);  // top byte 0: a copy, not a transparent blend
  TBitmap dst(2, 1, kPaper);
  DrawRect(dst, 0, 0, src, 0, 0, 2, 1);
  EXPECT_EQ(dst.Pixels, src.Pixels);
}

}  // namespace
