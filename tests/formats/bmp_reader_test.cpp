// Bitmap decoding: every file here is assembled byte by byte in the test, so
// each fixture shows exactly which header field or pixel layout is at stake.
#include "formats/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/memory_budget.h"
#include "support/load_guards.h"

namespace {

using TFile = std::vector<uint8_t>;

constexpr uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kYellow = 0xFFFF00;

void Put16(TFile& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(TFile& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The pieces of one test file. Defaults give a 40-byte header with the pixel
// data right after the palette.
struct TBmpParts {
  uint32_t HeaderSize = 40;
  int32_t Width = 3;
  int32_t Height = 2;
  uint16_t Planes = 1;
  uint16_t Bits = 24;
  uint32_t Compression = 0;
  uint32_t ColorsUsed = 0;
  std::vector<uint32_t> Masks;    // inside headers of 52+ bytes, after a 40-byte one
  std::vector<uint32_t> Palette;  // 0x00RRGGBB
  TFile Pixels;                   // padded rows or an RLE stream
  size_t Gap = 0;                 // filler between the palette and the pixels
  std::optional<uint32_t> Offset; // bfOffBits; by default where the pixels really are
  std::optional<uint32_t> FileSize;
};

TFile Build(const TBmpParts& p) {
  TFile info;
  Put32(info, p.HeaderSize);
  if (p.HeaderSize == 12) {
    Put16(info, static_cast<uint32_t>(p.Width));
    Put16(info, static_cast<uint32_t>(p.Height));
    Put16(info, p.Planes);
    Put16(info, p.Bits);
  } else {
    for (int32_t side : {p.Width, p.Height}) Put32(info, static_cast<uint32_t>(side));
    Put16(info, p.Planes);
    Put16(info, p.Bits);
    for (uint32_t v : {p.Compression, static_cast<uint32_t>(p.Pixels.size()), 2835u, 2835u,
                       p.ColorsUsed, 0u})
      Put32(info, v);
    if (p.HeaderSize > 40)
      for (uint32_t mask : p.Masks) Put32(info, mask);
    info.resize(p.HeaderSize, 0);
    if (p.HeaderSize == 40)
      for (uint32_t mask : p.Masks) Put32(info, mask);
  }
  for (uint32_t color : p.Palette) {
    for (int shift : {0, 8, 16}) info.push_back(static_cast<uint8_t>(color >> shift));
    if (p.HeaderSize != 12) info.push_back(0);
  }
  info.insert(info.end(), p.Gap, 0xEE);

  TFile file = {'B', 'M'};
  const auto total = static_cast<uint32_t>(14 + info.size() + p.Pixels.size());
  Put32(file, p.FileSize.value_or(total));
  Put32(file, 0);
  Put32(file, p.Offset.value_or(static_cast<uint32_t>(14 + info.size())));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), p.Pixels.begin(), p.Pixels.end());
  return file;
}

// Rows as stored, each padded to four bytes with junk the decoder must skip.
TFile Rows(std::initializer_list<TFile> rows) {
  TFile out;
  for (const TFile& row : rows) {
    out.insert(out.end(), row.begin(), row.end());
    while (out.size() % 4 != 0) out.push_back(0xA5);
  }
  return out;
}

TFile Rgb24(std::initializer_list<uint32_t> colors) {
  TFile out;
  for (uint32_t c : colors)
    for (int shift : {0, 8, 16}) out.push_back(static_cast<uint8_t>(c >> shift));
  return out;
}

TFile Words16(std::initializer_list<uint32_t> values) {
  TFile out;
  for (uint32_t v : values) Put16(out, v);
  return out;
}

TFile Words32(std::initializer_list<uint32_t> values) {
  TFile out;
  for (uint32_t v : values) Put32(out, v);
  return out;
}

// Distinct, easily recognised palette colours.
uint32_t Shade(unsigned i) {
  const auto byte = [](unsigned v) { return static_cast<uint8_t>(v); };
  return MakePixel(byte(i * 37 + 5), byte(i), byte(~i));
}
std::vector<uint32_t> Shades(unsigned count) {
  std::vector<uint32_t> out;
  for (unsigned i = 0; i < count; ++i) out.push_back(Shade(i));
  return out;
}

TBitmap Decode(const TFile& file) { return DecodeBmp(file.data(), file.size()); }

void ExpectPixels(const TBitmap& bmp, int width, int height, const std::vector<uint32_t>& topDown) {
  ASSERT_EQ(bmp.Width, width);
  ASSERT_EQ(bmp.Height, height);
  EXPECT_EQ(bmp.Pixels, topDown);
}

void ExpectInvalid(const TFile& file) {
  try {
    DecodeBmp(file.data(), file.size());
    ADD_FAILURE() << "decoded without complaint";
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Bitmap image is not valid");
  }
}

struct TImageCase {
  std::string Name;
  TFile File;
  int Width;
  int Height;
  std::vector<uint32_t> Expected;  // top-down
};

void PrintTo(const TImageCase& c, std::ostream* os) { *os << c.Name; }

template <class TCase>
std::string CaseName(const testing::TestParamInfo<TCase>& param) {
  return param.param.Name;
}

class DecodesImage : public testing::TestWithParam<TImageCase> {};

TEST_P(DecodesImage, ExactPixels) {
  const TImageCase& c = GetParam();
  ExpectPixels(Decode(c.File), c.Width, c.Height, c.Expected);
}

// Each depth stores the 3x2 picture bottom row first; padding bits and bytes
// hold junk so that reading them shows up as a wrong pixel.
std::vector<TImageCase> DepthCases() {
  const std::vector<uint32_t> primaries = {kRed, kGreen, kBlue, kWhite, kBlack, kYellow};
  std::vector<TImageCase> cases;
  {
    TBmpParts p;
    p.Bits = 1;
    p.Palette = {0x112233, 0xAABBCC};
    p.Pixels = Rows({{0x7F}, {0xBF}});  // bottom 0,1,1; top 1,0,1
    cases.push_back({"Bits1", Build(p), 3, 2,
                     {0xAABBCC, 0x112233, 0xAABBCC, 0x112233, 0xAABBCC, 0xAABBCC}});
  }
  {
    TBmpParts p;
    p.Bits = 4;
    p.ColorsUsed = 6;
    p.Palette = Shades(6);
    p.Pixels = Rows({{0x34, 0x5F}, {0x01, 0x2F}});
    cases.push_back({"Bits4", Build(p), 3, 2,
                     {Shade(0), Shade(1), Shade(2), Shade(3), Shade(4), Shade(5)}});
  }
  {
    TBmpParts p;
    p.Bits = 8;
    p.Palette = Shades(256);
    p.Pixels = Rows({{0, 1, 200}, {255, 4, 3}});
    cases.push_back({"Bits8", Build(p), 3, 2,
                     {Shade(255), Shade(4), Shade(3), Shade(0), Shade(1), Shade(200)}});
  }
  {
    // The top bit of a 5-5-5 pixel is unused and must not leak into red.
    TBmpParts p;
    p.Bits = 16;
    p.Pixels = Rows({Words16({0xFFFF, 0x8000, 0x7FE0}), Words16({0xFC00, 0x03E0, 0x001F})});
    cases.push_back({"Bits16Default555", Build(p), 3, 2, primaries});
  }
  {
    // 0x8410 is the middle of each 5-6-5 field: 132, 130, 132 either way of scaling.
    TBmpParts p;
    p.Bits = 16;
    p.Compression = kBitFields;
    p.Masks = {0xF800, 0x07E0, 0x001F};
    p.Pixels = Rows({Words16({0xFFFF, 0x0000, 0x8410}), Words16({0xF800, 0x07E0, 0x001F})});
    cases.push_back({"Bits16BitFields565", Build(p), 3, 2,
                     {kRed, kGreen, kBlue, kWhite, kBlack, 0x848284}});
  }
  {
    TBmpParts p;
    p.Bits = 24;
    p.Pixels = Rows({Rgb24({kWhite, kBlack, kYellow}), Rgb24({kRed, kGreen, kBlue})});
    cases.push_back({"Bits24", Build(p), 3, 2, primaries});
  }
  {
    // BI_RGB keeps no alpha: the fourth byte is ignored whatever it holds.
    TBmpParts p;
    p.Bits = 32;
    p.Pixels = Words32({0xFFFFFFFF, 0x7F000000, 0x12FFFF00, 0xFFFF0000, 0x0100FF00, 0x800000FF});
    cases.push_back({"Bits32IgnoresFourthByte", Build(p), 3, 2, primaries});
  }
  {
    // Masks in the reverse of the usual byte order catch a decoder that
    // assumes the default layout.
    TBmpParts p;
    p.Bits = 32;
    p.Compression = kBitFields;
    p.Masks = {0x0000FF, 0x00FF00, 0xFF0000};
    p.Pixels = Words32({0xFFFFFF, 0x000000, 0x00FFFF, 0x0000FF, 0x00FF00, 0xFF0000});
    cases.push_back({"Bits32BitFieldsSwapped", Build(p), 3, 2, primaries});
  }
  {
    // 10-bit channels: full scale is 1023 and 512 sits at 128.
    TBmpParts p;
    p.Bits = 32;
    p.Compression = kBitFields;
    p.Masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
    p.Pixels = Words32({0x3FFFFFFF, 0x00000000, 0x20080200, 0x3FF00000, 0x000FFC00, 0x000003FF});
    cases.push_back({"Bits32TenBitFields", Build(p), 3, 2,
                     {kRed, kGreen, kBlue, kWhite, kBlack, 0x808080}});
  }
  {
    // A 40-byte header with alpha bit fields carries four masks, so with no
    // offset given the pixels start four bytes later than with plain bit fields.
    TBmpParts p;
    p.Bits = 32;
    p.Compression = kAlphaBitFields;
    p.Masks = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
    p.Offset = 0;
    p.Pixels = Words32({0xFFFFFFFF, 0x80000000, 0x40FFFF00, 0xFFFF0000, 0x0000FF00, 0x000000FF});
    cases.push_back({"Bits32AlphaBitFields", Build(p), 3, 2, primaries});
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Depths, DecodesImage, testing::ValuesIn(DepthCases()),
                         CaseName<TImageCase>);

// The same 565 picture in every header size that can carry bit fields, plus
// the OS/2 2.x header with a palette. A header that keeps masks inside itself
// must not have them looked for after it, and vice versa.
std::vector<TImageCase> HeaderCases() {
  std::vector<TImageCase> cases;
  for (uint32_t size : {40u, 52u, 56u, 108u, 124u}) {
    TBmpParts p;
    p.HeaderSize = size;
    p.Width = 2;
    p.Height = 1;
    p.Bits = 16;
    p.Compression = kBitFields;
    p.Masks = {0xF800, 0x07E0, 0x001F, 0};
    if (size == 40) p.Masks.pop_back();
    p.Pixels = Rows({Words16({0xF800, 0x001F})});
    cases.push_back({"BitFieldsIn" + std::to_string(size), Build(p), 2, 1, {kRed, kBlue}});
  }
  {
    // Masks written into a large header do not apply to BI_RGB data.
    TBmpParts p;
    p.HeaderSize = 124;
    p.Width = 2;
    p.Height = 1;
    p.Bits = 16;
    p.Masks = {0xF800, 0x07E0, 0x001F, 0};
    p.Pixels = Rows({Words16({0x7C00, 0x001F})});
    cases.push_back({"RgbIgnoresHeaderMasks", Build(p), 2, 1, {kRed, kBlue}});
  }
  {
    TBmpParts p;
    p.HeaderSize = 64;
    p.Width = 2;
    p.Height = 1;
    p.Bits = 8;
    p.ColorsUsed = 2;
    p.Palette = {kRed, kBlue};
    p.Pixels = Rows({{1, 0}});
    cases.push_back({"Os2v2Header", Build(p), 2, 1, {kBlue, kRed}});
  }
  {
    TBmpParts p;
    p.HeaderSize = 12;
    p.Bits = 8;
    p.Palette = Shades(256);
    p.Pixels = Rows({{7, 8, 9}, {1, 2, 255}});
    cases.push_back({"CoreHeader8", Build(p), 3, 2,
                     {Shade(1), Shade(2), Shade(255), Shade(7), Shade(8), Shade(9)}});
  }
  {
    TBmpParts p;
    p.HeaderSize = 12;
    p.Bits = 1;
    p.Palette = {kYellow, kBlue};
    p.Pixels = Rows({{0x40}, {0xA0}});
    cases.push_back({"CoreHeader1", Build(p), 3, 2,
                     {kBlue, kYellow, kBlue, kYellow, kBlue, kYellow}});
  }
  {
    TBmpParts p;
    p.HeaderSize = 12;
    p.Bits = 24;
    p.Pixels = Rows({Rgb24({kWhite, kBlack, kYellow}), Rgb24({kRed, kGreen, kBlue})});
    cases.push_back({"CoreHeader24", Build(p), 3, 2,
                     {kRed, kGreen, kBlue, kWhite, kBlack, kYellow}});
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Headers, DecodesImage, testing::ValuesIn(HeaderCases()),
                         CaseName<TImageCase>);

TEST(BmpReader, NegativeHeightStoresRowsTopDown) {
  TBmpParts p;
  p.Height = -2;
  p.Pixels = Rows({Rgb24({kRed, kGreen, kBlue}), Rgb24({kWhite, kBlack, kYellow})});
  ExpectPixels(Decode(Build(p)), 3, 2, {kRed, kGreen, kBlue, kWhite, kBlack, kYellow});
  p.Height = 2;
  ExpectPixels(Decode(Build(p)), 3, 2, {kWhite, kBlack, kYellow, kRed, kGreen, kBlue});
}

// Where the pixels start: the declared offset wins unless it points back into
// the headers or palette; the file-size field plays no part.
std::vector<TImageCase> OffsetCases() {
  using TField = std::optional<uint32_t>;
  const auto make = [](size_t gap, TField offset, TField fileSize) {
    TBmpParts p;
    p.Width = 2;
    p.Height = 1;
    p.Bits = 8;
    p.ColorsUsed = 2;
    p.Palette = {kRed, kBlue};
    p.Pixels = Rows({{1, 0}});
    p.Gap = gap;
    p.Offset = offset;
    p.FileSize = fileSize;
    return Build(p);
  };
  const uint32_t paletteAt = 14 + 40;
  return {
      {"GapBeforePixels", make(8, std::nullopt, std::nullopt), 2, 1, {kBlue, kRed}},
      {"ZeroOffset", make(0, 0, std::nullopt), 2, 1, {kBlue, kRed}},
      {"OffsetInsideHeader", make(0, 20, std::nullopt), 2, 1, {kBlue, kRed}},
      {"OffsetInsidePalette", make(0, paletteAt + 4, std::nullopt), 2, 1, {kBlue, kRed}},
      {"FileSizeZero", make(0, std::nullopt, 0), 2, 1, {kBlue, kRed}},
      {"FileSizeHuge", make(0, std::nullopt, 0xFFFFFFFF), 2, 1, {kBlue, kRed}},
  };
}
INSTANTIATE_TEST_SUITE_P(Offsets, DecodesImage, testing::ValuesIn(OffsetCases()),
                         CaseName<TImageCase>);

TEST(BmpReader, IndexPastShortPaletteIsBlack) {
  TBmpParts p;
  p.Width = 4;
  p.Height = 1;
  p.Bits = 8;
  p.ColorsUsed = 2;
  p.Palette = {kRed, kBlue};
  p.Pixels = Rows({{1, 2, 0, 255}});
  ExpectPixels(Decode(Build(p)), 4, 1, {kBlue, kBlack, kRed, kBlack});
}

// A colour count above what the depth can index is not taken at its word:
// only the reachable entries need to be in the file.
TEST(BmpReader, ColorCountBeyondDepthIsCapped) {
  TBmpParts p;
  p.Width = 2;
  p.Height = 1;
  p.Bits = 1;
  p.ColorsUsed = 1000;
  p.Palette = {kRed, kBlue};
  p.Pixels = Rows({{0x40}});
  ExpectPixels(Decode(Build(p)), 2, 1, {kRed, kBlue});
}

// One channel of a 1x1 32-bit image under various masks: full scale is always
// 255, zero is 0, and an empty mask gives 0.
struct TScaleCase {
  uint32_t Mask;
  uint32_t Value;
  uint32_t Expected;
};

class ScalesChannel : public testing::TestWithParam<TScaleCase> {};

TEST_P(ScalesChannel, ToEightBits) {
  const TScaleCase& c = GetParam();
  TBmpParts p;
  p.Width = 1;
  p.Height = 1;
  p.Bits = 32;
  p.Compression = kBitFields;
  p.Masks = {c.Mask, 0, 0};
  p.Pixels = Words32({c.Value});
  ExpectPixels(Decode(Build(p)), 1, 1, {c.Expected << 16});
}

INSTANTIATE_TEST_SUITE_P(
    Masks, ScalesChannel,
    testing::Values(TScaleCase{0x0000001F, 31, 255}, TScaleCase{0x0000001F, 0, 0},
                    TScaleCase{0x0000001F, 16, 132}, TScaleCase{0x000007E0, 0x7E0, 255},
                    TScaleCase{0x00000070, 0x40, 146}, TScaleCase{0x00000100, 0x100, 255},
                    TScaleCase{0xFF000000, 0x80000000, 128}, TScaleCase{0x00000FFF, 0xFFF, 255},
                    TScaleCase{0xFFFFFFFF, 0xFFFFFFFF, 255}, TScaleCase{0, 0xFFFFFFFF, 0}));

// RLE8, 4x3: an absolute run with its pad byte, deltas, a run spilling past
// the right edge (clipped, not wrapped onto the next line) and untouched
// pixels, which stay black although palette entry 0 is not.
TEST(BmpReader, Rle8) {
  TBmpParts p;
  p.Width = 4;
  p.Height = 3;
  p.Bits = 8;
  p.Compression = kRle8;
  p.ColorsUsed = 5;
  p.Palette = Shades(5);
  p.Pixels = {
      0, 3, 2, 3, 2, 0,  // bottom line: absolute 2,3,2 + pad
      0, 0,              // end of line
      0, 2, 1, 0,        // delta right by 1
      5, 4,              // five of index 4, only three fit
      0, 0,              // end of line
      0, 2, 3, 0,        // delta right by 3
      1, 1,              // one of index 1
      0, 1,              // end of bitmap
  };
  ExpectPixels(Decode(Build(p)), 4, 3,
               {kBlack, kBlack, kBlack, Shade(1),  //
                kBlack, Shade(4), Shade(4), Shade(4),  //
                Shade(2), Shade(3), Shade(2), kBlack});
}

// RLE4, 6x2: runs alternate two nibbles, a run spilling past the edge is
// clipped, and an absolute run of three bytes is padded to a whole word.
TEST(BmpReader, Rle4) {
  TBmpParts p;
  p.Width = 6;
  p.Height = 2;
  p.Bits = 4;
  p.Compression = kRle4;
  p.Palette = Shades(16);
  p.Pixels = {
      3, 0x12,                    // bottom: 1,2,1
      0, 2, 1, 0,                 // skip x=3
      4, 0x34,                    // 3,4 and two clipped nibbles
      0, 0,                       // end of line
      0, 5, 0xAB, 0xCD, 0xE0, 0,  // top: absolute A,B,C,D,E + pad
      1, 0xF0,                    // F
      0, 1,                       // end of bitmap
  };
  ExpectPixels(Decode(Build(p)), 6, 2,
               {Shade(10), Shade(11), Shade(12), Shade(13), Shade(14), Shade(15),  //
                Shade(1), Shade(2), Shade(1), kBlack, Shade(3), Shade(4)});
}

TFile Rle(int width, int height, uint32_t compression, TFile stream) {
  const uint16_t bits = compression == kRle4 ? 4 : 8;
  TBmpParts p;
  p.Width = width;
  p.Height = height;
  p.Bits = bits;
  p.Compression = compression;
  p.ColorsUsed = 16;
  p.Palette = Shades(16);
  p.Pixels = std::move(stream);
  return Build(p);
}

std::vector<TImageCase> RleCases() {
  const uint32_t k0 = kBlack, s1 = Shade(1), s2 = Shade(2), s3 = Shade(3), s4 = Shade(4);
  return {
      // A delta moves up lines and keeps the column.
      {"DeltaUpKeepsColumn", Rle(3, 3, kRle8, {1, 1, 0, 2, 1, 2, 1, 2, 0, 1}), 3, 3,
       {k0, k0, s2, k0, k0, k0, s1, k0, k0}},
      // Once the last line is done the image is complete, end marker or not.
      {"EndsAfterLastLine", Rle(2, 1, kRle8, {2, 3, 0, 0}), 2, 1, {s3, s3}},
      {"DeltaOntoTopEdgeEnds", Rle(2, 2, kRle8, {1, 1, 0, 2, 0, 2}), 2, 2, {k0, k0, s1, k0}},
      {"EarlyEndLeavesBlack", Rle(2, 2, kRle8, {1, 1, 0, 1}), 2, 2, {k0, k0, s1, k0}},
      // Even absolute runs take no pad byte; in RLE4 the pad follows the byte
      // count, not the pixel count.
      {"Rle8EvenAbsoluteRun", Rle(5, 1, kRle8, {0, 4, 1, 2, 3, 4, 1, 1, 0, 1}), 5, 1,
       {s1, s2, s3, s4, s1}},
      {"Rle4ThreeNibbleAbsoluteRun", Rle(4, 1, kRle4, {0, 3, 0x12, 0x30, 1, 0x40, 0, 1}), 4, 1,
       {s1, s2, s3, s4}},
      {"LargestSide", Rle(65535, 1, kRle8, {0, 1}), 65535, 1, std::vector<uint32_t>(65535, 0)},
  };
}
INSTANTIATE_TEST_SUITE_P(Rle, DecodesImage, testing::ValuesIn(RleCases()),
                         CaseName<TImageCase>);

struct TBadCase {
  std::string Name;
  TFile File;
};

void PrintTo(const TBadCase& c, std::ostream* os) { *os << c.Name; }

class RejectsFile : public testing::TestWithParam<TBadCase> {};

TEST_P(RejectsFile, WithTheOneMessage) { ExpectInvalid(GetParam().File); }

TBmpParts Good24() {
  TBmpParts p;
  p.Pixels = Rows({Rgb24({kRed, kGreen, kBlue}), Rgb24({kWhite, kBlack, kYellow})});
  return p;
}

TFile With(TBmpParts p, void (*change)(TBmpParts&)) {
  change(p);
  return Build(p);
}

TFile Patched(TFile file, size_t at, uint8_t value) {
  file.at(at) = value;
  return file;
}

TFile Cut(TFile file, size_t size) {
  file.resize(size);
  return file;
}

std::vector<TBadCase> BadCases() {
  const TFile good = Build(Good24());
  // Huge images come as RLE with just an end marker, so only the size guard
  // stands between the header and a giant allocation.
  const auto huge = [](int width, int height) { return Rle(width, height, kRle8, {0, 1}); };
  return {
      {"Empty", {}},
      {"SignatureOnly", {'B', 'M'}},
      {"WrongSignature", Patched(good, 1, 'A')},
      {"HeaderCut", Cut(good, 14 + 20)},
      {"UnknownHeaderSize", With(Good24(), [](TBmpParts& p) { p.HeaderSize = 20; })},
      {"HeaderSizeLargerThanFile", Patched(Cut(good, 14 + 40), 14, 124)},
      {"ZeroWidth", With(Good24(), [](TBmpParts& p) { p.Width = 0; })},
      {"NegativeWidth", With(Good24(), [](TBmpParts& p) { p.Width = -3; })},
      {"ZeroHeight", With(Good24(), [](TBmpParts& p) { p.Height = 0; })},
      {"ZeroPlanes", With(Good24(), [](TBmpParts& p) { p.Planes = 0; })},
      {"TwoPlanes", With(Good24(), [](TBmpParts& p) { p.Planes = 2; })},
      {"TwoBits", With(Good24(), [](TBmpParts& p) { p.Bits = 2; })},
      {"ZeroBits", With(Good24(), [](TBmpParts& p) { p.Bits = 0; })},
      {"Rle8With24Bits", With(Good24(), [](TBmpParts& p) { p.Compression = kRle8; })},
      {"Rle4With8Bits", Patched(Rle(2, 1, kRle8, {0, 1}), 30, kRle4)},
      {"BitFieldsWith24Bits", With(Good24(), [](TBmpParts& p) {
         p.Compression = kBitFields;
         p.Masks = {0xFF0000, 0xFF00, 0xFF};
       })},
      {"Jpeg", With(Good24(), [](TBmpParts& p) { p.Compression = 4; })},
      {"Png", With(Good24(), [](TBmpParts& p) { p.Compression = 5; })},
      {"Os2v2Huffman", With(Good24(), [](TBmpParts& p) {
         // 3 means Huffman coding here; read as bit fields it would decode.
         p.HeaderSize = 64;
         p.Bits = 16;
         p.Compression = kBitFields;
       })},
      {"CoreHeader16Bits", With(Good24(), [](TBmpParts& p) {
         p.HeaderSize = 12;
         p.Bits = 16;
       })},
      {"BitFieldMasksMissing", Cut(With(Good24(), [](TBmpParts& p) {
         p.Bits = 32;
         p.Compression = kBitFields;
         p.Masks = {0xFF0000, 0xFF00, 0xFF};
         p.Pixels.clear();
       }), 14 + 40 + 8)},
      {"PixelsOneByteShort", Cut(good, good.size() - 4)},  // 3 bytes of padding, then a pixel byte
      {"NoPixels", Cut(good, 14 + 40)},
      {"OffsetPastEnd", With(Good24(), [](TBmpParts& p) { p.Offset = 0x7FFFFFFF; })},
      {"PaletteRunsPastEnd", With(Good24(), [](TBmpParts& p) {
         p.Bits = 8;
         p.Palette = {kRed, kBlue};
         p.Pixels.clear();
       })},
      {"CorePaletteRunsPastEnd", With(Good24(), [](TBmpParts& p) {
         p.HeaderSize = 12;
         p.Bits = 4;
         p.Palette = Shades(15);
         p.Pixels.clear();
       })},
      {"WidthAbove65535", huge(65536, 1)},
      {"HeightAbove65535", huge(1, 65536)},
      {"TooManyPixels", huge(65535, 4097)},
      {"HeightMostNegative", With(Good24(), [](TBmpParts& p) { p.Height = INT32_MIN; })},
      {"WidthMostPositive", huge(INT32_MAX, 1)},
      {"RleTopDown", Rle(2, -2, kRle8, {0, 1})},
      {"RleWithoutEnd", Rle(2, 2, kRle8, {2, 1, 0, 0})},
      {"RleCutInsidePair", Rle(2, 2, kRle8, {2})},
      {"RleAbsoluteRunPastEnd", Rle(8, 1, kRle8, {0, 8, 1, 2})},
      {"Rle4AbsoluteRunPastEnd", Rle(8, 1, kRle4, {0, 8, 0x12})},
      {"RleDeltaCut", Rle(2, 2, kRle8, {0, 2, 1})},
      {"RleDeltaPastRightEdge", Rle(2, 2, kRle8, {1, 1, 0, 2, 2, 0, 1, 1, 0, 1})},
      {"RleDeltaPastTop", Rle(2, 2, kRle8, {0, 2, 0, 3, 1, 1, 0, 1})},
  };
}
INSTANTIATE_TEST_SUITE_P(Malformed, RejectsFile, testing::ValuesIn(BadCases()),
                         CaseName<TBadCase>);

// Whatever byte a file is cut at, the result is a clean rejection: none of
// these fixtures is complete before its last byte.
// Bytes of padding after the last row of an uncompressed file; writers may
// leave them out.
size_t TrailingPadding(const TFile& file) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(file[at] | file[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const bool core = u32(14) == 12;
  const uint32_t width = core ? u16(18) : u32(18);
  const uint32_t bits = core ? u16(24) : u16(28);
  const uint32_t compression = core ? 0 : u32(30);
  if (compression == kRle8 || compression == kRle4) return 0;
  const uint64_t rowBits = uint64_t{width} * bits;
  return static_cast<size_t>((rowBits + 31) / 32 * 4 - (rowBits + 7) / 8);
}

TEST(BmpReader, EveryTruncationIsRejectedButTheLastRowsPadding) {
  std::vector<TFile> files = {Build(Good24()),
                              Rle(4, 3, kRle8, {0, 3, 1, 2, 1, 0, 0, 2, 1, 1, 2, 2, 0, 1})};
  for (const auto& c : DepthCases()) files.push_back(c.File);
  files.push_back(HeaderCases().back().File);
  for (const TFile& file : files) {
    const TBitmap whole = Decode(file);
    const size_t needed = file.size() - TrailingPadding(file);
    for (size_t size = 0; size < file.size(); ++size) {
      SCOPED_TRACE(size);
      if (size < needed) {
        ExpectInvalid(Cut(file, size));
      } else {
        EXPECT_EQ(Decode(Cut(file, size)).Pixels, whole.Pixels);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Memory: the header is checked against the bytes present, then the pixels
// are charged to the budget, and only then allocated.

constexpr uint64_t kMiB = uint64_t{1} << 20;

// A header claiming 65535 x 4096 uncompressed pixels with none behind it:
// 54 bytes that once allocated and cleared 1 GiB before being refused.
TEST(BmpReader, RowsMissingFromTheFileAreRefusedBeforeAnythingIsCharged) {
  for (const uint16_t bits : {uint16_t{1}, uint16_t{8}, uint16_t{24}, uint16_t{32}}) {
    SCOPED_TRACE(bits);
    TBmpParts p;
    p.Width = 65535;
    p.Height = 4096;
    p.Bits = bits;
    p.Palette = bits <= 8 ? Shades(2) : std::vector<uint32_t>{};
    p.ColorsUsed = bits <= 8 ? 2 : 0;
    const TFile file = Build(p);
    TMemoryBudgetScope budget(kMiB);
    ExpectInvalid(file);
    EXPECT_EQ(MemoryCharged(), 0u);
  }
  TBmpParts p;
  p.Width = 65535;
  p.Height = 4096;
  EXPECT_EQ(Build(p).size(), 54u);
}

// 60 bytes of RLE8 are a valid 1 GiB image; the budget, not the allocator,
// says no.
TEST(BmpReader, RleImageLargerThanTheBudgetIsNotAllocated) {
  const TFile file = [] {
    TBmpParts p;
    p.Width = 65535;
    p.Height = 4096;
    p.Bits = 8;
    p.Compression = kRle8;
    p.ColorsUsed = 1;
    p.Palette = {kRed};
    p.Pixels = {0, 1};
    return Build(p);
  }();
  ASSERT_EQ(file.size(), 60u);
  TMemoryBudgetScope budget(64 * kMiB);
  EXPECT_THROW(Decode(file), EMemoryBudget);
  EXPECT_EQ(MemoryCharged(), 0u);
}

TEST(BmpReader, PixelsAreChargedUpToTheBudgetExactly) {
  const TFile file = Build(Good24());  // 3 x 2: 24 bytes of pixels
  {
    TMemoryBudgetScope budget(24);
    EXPECT_EQ(Decode(file).Pixels.size(), 6u);
    EXPECT_EQ(MemoryCharged(), 24u);
  }
  TMemoryBudgetScope budget(23);
  EXPECT_THROW(Decode(file), EMemoryBudget);
}

}  // namespace
