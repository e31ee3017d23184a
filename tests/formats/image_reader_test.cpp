// PNG and JPEG images through the loader: the name picks the decoder, the
// pixels arrive as the renderer needs them (transparency from an alpha
// channel or tRNS, opaque images with a top byte of 0), anything malformed is
// "Bitmap image is not valid" like a bad BMP, a false size in a header is
// stopped by the memory budget before the decoder allocates, and none of it
// needs SDL to be initialised or a display.
#include "formats/image_reader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "os/data_file.h"
#include "base/errors.h"
#include "formats/image_header.h"
#include "os/image_file.h"
#include "base/memory_budget.h"
#include "support/fixtures.h"
#include "support/load_guards.h"
#include "support/png_builder.h"

namespace {

using png::Bytes;

constexpr uint64_t kMiB = uint64_t{1} << 20;

// A JPEG of the image from SDL2_image's own encoder.
std::string EncodeJpeg(const TBitmap& image, int quality) {
  std::vector<uint8_t> rgb;
  for (uint32_t p : image.Pixels)
    for (int shift : {16, 8, 0}) rgb.push_back(static_cast<uint8_t>(p >> shift));
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      rgb.data(), image.Width, image.Height, 24, image.Width * 3, SDL_PIXELFORMAT_RGB24);
  std::string out(rgb.size() + 65536, '\0');
  SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  const bool ok = surface && rw && IMG_SaveJPG_RW(surface, rw, 0, quality) == 0;
  out.resize(ok ? static_cast<size_t>(SDL_RWtell(rw)) : 0);
  if (rw) SDL_RWclose(rw);
  SDL_FreeSurface(surface);
  if (out.empty()) throw std::runtime_error("cannot encode a JPEG");
  return out;
}

// A JPEG marker segment: marker, 16-bit length, data.
std::string Segment(int marker, const std::string& data) {
  const size_t length = data.size() + 2;
  return Bytes({0xFF, marker, static_cast<int>(length >> 8), static_cast<int>(length & 0xFF)}) + data;
}

// A frame header (baseline unless told) for a w x h image of 1 to 4
// components, all sampled 1 x 1.
std::string Frame(int w, int h, int components, int marker = 0xC0) {
  std::string data = Bytes({8, h >> 8, h & 0xFF, w >> 8, w & 0xFF, components});
  for (int i = 1; i <= components; ++i) data += Bytes({i, 0x11, 0});
  return Segment(marker, data);
}

std::string Scan(int components) {
  std::string data = Bytes({components});
  for (int i = 1; i <= components; ++i) data += Bytes({i, 0});
  return Segment(0xDA, data + Bytes({0, 63, 0}));
}

const std::string kSoi = Bytes({0xFF, 0xD8});

TBitmap Pattern(int w, int h, bool alpha) {
  TBitmap image(w, h);
  image.Alpha = alpha;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t a = alpha ? static_cast<uint32_t>((x * 85 + y * 40) % 256) : 0;
      image.Row(y)[x] = a << 24 | MakePixel(static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 70),
                                            static_cast<uint8_t>(200 - x * 10 - y));
    }
  return image;
}

class ImageReaderTest : public ::testing::Test {
protected:
  TTempDir dir_;
};

// ---------------------------------------------------------------------------
// Images that load.

TEST_F(ImageReaderTest, PngLoadsExactlyWithAndWithoutAlpha) {
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha" : "opaque");
    const TBitmap want = Pattern(5, 3, alpha);
    WriteFile("art.PNG", EncodePng(want));
    const TBitmapPtr got = LoadBitmapFile("art.PNG");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Alpha, alpha);
    ASSERT_EQ(got->Width, 5);
    ASSERT_EQ(got->Height, 3);
    EXPECT_EQ(got->Pixels, want.Pixels);
  }
}

// JPEG is lossy: a smooth image comes back within a few steps per channel.
TEST_F(ImageReaderTest, JpegLoadsCloseToWhatWasEncoded) {
  TBitmap want(24, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      want.Row(y)[x] = MakePixel(static_cast<uint8_t>(40 + x * 6), static_cast<uint8_t>(200 - y * 8),
                                 static_cast<uint8_t>(90 + x * 2 + y * 3));
  WriteFile("photo.Jpeg", EncodeJpeg(want, 95));
  const TBitmapPtr got = LoadBitmapFile("photo.Jpeg");
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->Alpha);
  ASSERT_EQ(got->Width, 24);
  ASSERT_EQ(got->Height, 16);
  int worst = 0;
  for (size_t i = 0; i < want.Pixels.size(); ++i) {
    EXPECT_EQ(got->Pixels[i] >> 24, 0u) << "pixel " << i;
    for (int shift : {16, 8, 0}) {
      const int a = static_cast<int>((want.Pixels[i] >> shift) & 0xFF);
      const int b = static_cast<int>((got->Pixels[i] >> shift) & 0xFF);
      worst = std::max(worst, std::abs(a - b));
    }
  }
  EXPECT_LE(worst, 6);
}

// Transparency in every form PNG has. The decoder's own colour keys are not
// used: for grey images it keys the wrong value, so tRNS is read here.
struct TTransparencyCase {
  const char* Name;
  std::string File;
  bool Alpha;
  std::vector<uint32_t> Pixels;  // one row
};
void PrintTo(const TTransparencyCase& c, std::ostream* os) { *os << c.Name; }

class PngTransparencyTest : public ImageReaderTest,
                            public ::testing::WithParamInterface<TTransparencyCase> {};

TEST_P(PngTransparencyTest, GivesStraightAlphaOrAnOpaqueImage) {
  const TTransparencyCase& c = GetParam();
  const TBitmap got = DecodePng(reinterpret_cast<const uint8_t*>(c.File.data()), c.File.size());
  EXPECT_EQ(got.Alpha, c.Alpha);
  EXPECT_EQ(got.Pixels, c.Pixels);
}

const std::string kPalette3 = png::Chunk("PLTE", Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255}));

INSTANTIATE_TEST_SUITE_P(
    Png, PngTransparencyTest,
    ::testing::Values(
        // Indexes 0, 1, 2, 1 at two bits; entry 2 is left out of tRNS.
        TTransparencyCase{"PaletteWithTrns",
                          png::File({png::Header(4, 1, 2, 3), kPalette3,
                                     png::Chunk("tRNS", Bytes({0, 128})),
                                     png::Data({Bytes({0b00011001})})}),
                          true, {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0x8000FF00}},
        TTransparencyCase{"PaletteAllOpaque",
                          png::File({png::Header(2, 1, 8, 3), kPalette3,
                                     png::Chunk("tRNS", Bytes({255, 255, 255})),
                                     png::Data({Bytes({0, 2})})}),
                          false, {0xFF0000, 0x0000FF}},
        // One-bit grey keyed on 1: white is transparent.
        TTransparencyCase{"GreyOneBitKey",
                          png::File({png::Header(3, 1, 1, 0), png::Chunk("tRNS", Bytes({0, 1})),
                                     png::Data({Bytes({0b10100000})})}),
                          true, {0x00FFFFFF, 0xFF000000, 0x00FFFFFF}},
        TTransparencyCase{"GreyEightBitKey",
                          png::File({png::Header(3, 1, 8, 0), png::Chunk("tRNS", Bytes({0, 0x80})),
                                     png::Data({Bytes({0x80, 0x00, 0x81})})}),
                          true, {0x00808080, 0xFF000000, 0xFF818181}},
        TTransparencyCase{"RgbKey",
                          png::File({png::Header(2, 1, 8, 2),
                                     png::Chunk("tRNS", Bytes({0, 10, 0, 20, 0, 30})),
                                     png::Data({Bytes({10, 20, 30, 10, 20, 31})})}),
                          true, {0x000A141E, 0xFF0A141F}},
        TTransparencyCase{"GreyAndAlpha",
                          png::File({png::Header(2, 1, 8, 4),
                                     png::Data({Bytes({0x40, 0, 0xC0, 0x7F})})}),
                          true, {0x00404040, 0x7FC0C0C0}},
        TTransparencyCase{"RgbaAllOpaque",
                          png::File({png::Header(2, 1, 8, 6),
                                     png::Data({Bytes({1, 2, 3, 255, 4, 5, 6, 255})})}),
                          false, {0x010203, 0x040506}},
        // Ancillary chunks anywhere, even between image data chunks, are
        // dropped; a tRNS that does not fit its image is ignored.
        TTransparencyCase{"AncillaryChunksIgnored",
                          png::File({png::Header(2, 1, 8, 2), png::Chunk("gAMA", Bytes({0, 0, 0, 0})),
                                     png::Chunk("tRNS", Bytes({0, 1})),
                                     png::Data({Bytes({1, 2, 3, 4, 5, 6})}),
                                     png::Chunk("tEXt", "Comment\0x"), png::Chunk("IDAT", "")}),
                          false, {0x010203, 0x040506}}),
    [](const auto& p) { return std::string(p.param.Name); });

// ---------------------------------------------------------------------------
// Images that do not load.

struct TInvalidCase {
  const char* Name;  // also the file's name
  std::string Bytes;
};

TEST_F(ImageReaderTest, MalformedOrMisnamedFilesAreNotValidBitmaps) {
  const std::string rgb = png::Header(2, 1, 8, 2);
  const std::string rgbRow = png::Data({Bytes({1, 2, 3, 4, 5, 6})});
  const std::string goodPng = png::File({rgb, rgbRow});
  const std::string goodJpeg = EncodeJpeg(Pattern(8, 8, false), 90);
  const std::string bmp = EncodeBmp(Pattern(2, 2, false));
  const std::vector<TInvalidCase> cases = {
      // The name decides the decoder, whatever the bytes are.
      {"png.bmp", goodPng},
      {"png.jpg", goodPng},
      {"bmp.png", bmp},
      {"jpeg.png", goodJpeg},
      {"empty.png", ""},
      {"empty.jpeg", ""},
      // PNG structure.
      {"bad-crc.png", png::File({rgb, png::Chunk("IDAT", "x", 1)})},
      {"cut.png", goodPng.substr(0, goodPng.size() - 13)},
      {"no-header.png", png::File({rgbRow})},
      {"zero-width.png", png::File({png::Header(0, 1, 8, 2), rgbRow})},
      {"rgb-depth-4.png", png::File({png::Header(2, 1, 4, 2), rgbRow})},
      {"palette-missing.png", png::File({png::Header(2, 1, 8, 3), rgbRow})},
      {"palette-too-long.png",
       png::File({png::Header(2, 1, 1, 3), png::Chunk("PLTE", std::string(9, '\0')), rgbRow})},
      {"unknown-critical.png", png::File({rgb, png::Chunk("ABCD", ""), rgbRow})},
      {"no-data.png", png::File({rgb})},
      // Well-formed chunks around what the decoder cannot use.
      {"not-zlib.png", png::File({rgb, png::Chunk("IDAT", "not deflate data")})},
      {"rows-missing.png", png::File({png::Header(2, 5, 8, 2), rgbRow})},
      // JPEG markers up to the first scan.
      {"no-soi.jpg", goodJpeg.substr(2)},
      {"no-frame.jpg", kSoi + Scan(3)},
      {"end-at-once.jpg", kSoi + Bytes({0xFF, 0xD9})},
      {"zero-height.jpg", kSoi + Frame(8, 0, 3) + Scan(3)},
      {"two-components.jpg", kSoi + Frame(8, 8, 2) + Scan(2)},
      {"two-frames.jpg", kSoi + Frame(8, 8, 3) + Frame(8, 8, 3) + Scan(3)},
      {"cut-in-frame.jpg", kSoi + Frame(8, 8, 3).substr(0, 10)},
      // Markers in order, but no tables and no data.
      {"no-tables.jpg", kSoi + Frame(8, 8, 3) + Scan(3) + Bytes({0xFF, 0xD9})},
  };
  for (const TInvalidCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(c.Name, c.Bytes);
    // A file of another format says which it is, after the same words.
    EXPECT_EQ(MessageOf([&] { LoadBitmapFile(c.Name); }).substr(0, 25), "Bitmap image is not valid");
  }
}

// Each scan is a pass of the decoder over the whole image, and takes a few
// bytes: a megabyte of them kept it busy for minutes on a large image. A
// progressive file of one DC scan and AC scans that hold only an end of
// band: up to the limit it loads, one more and it is refused.
TEST_F(ImageReaderTest, JpegWithMoreScansThanAnyEncoderWritesIsRefused) {
  const auto file = [](int scans) {
    const std::string oneCode = Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::string out = kSoi + Segment(0xDB, Bytes({0}) + std::string(64, '\1')) +
                      Frame(16, 16, 3, 0xC2) + Segment(0xC4, Bytes({0x00}) + oneCode) +
                      Segment(0xC4, Bytes({0x10}) + oneCode);
    out += Segment(0xDA, Bytes({3, 1, 0, 2, 0, 3, 0, 0, 0, 0})) + Bytes({0, 0xFF, 0, 0xFF, 0xD0, 0});
    for (int i = 1; i < scans; ++i) out += Segment(0xDA, Bytes({1, 1, 0, 1, 63, 0})) + Bytes({0});
    return out + Bytes({0xFF, 0xD9});
  };
  WriteFile("most.jpg", file(kMaxJpegScans));
  WriteFile("more.jpg", file(kMaxJpegScans + 1));
  EXPECT_EQ(MessageOf([] { LoadBitmapFile("most.jpg"); }), "");
  EXPECT_EQ(MessageOf([] { LoadBitmapFile("more.jpg"); }), "Bitmap image is not valid");
}

// A few bytes can claim an image of gigabytes. The size is read from the
// header and charged first: the budget's message, never the decoder's
// verdict on the missing pixels and never its allocation. A progressive JPEG
// is charged its coefficient buffer as well: the same size fits as baseline.
TEST_F(ImageReaderTest, HeaderClaimingAHugeImageIsRefusedByTheBudgetFirst) {
  struct Case {
    const char* Name;
    std::string Bytes;
    bool OverBudget;
  };
  const Case cases[] = {
      {"huge.png", png::File({png::Header(16384, 16384, 8, 6), png::Chunk("IDAT", "x")}), true},
      {"huge.jpg", kSoi + Frame(16384, 16384, 3) + Scan(3), true},
      {"baseline.jpg", kSoi + Frame(2560, 2560, 3) + Scan(3), false},
      {"progressive.jpg", kSoi + Frame(2560, 2560, 3, 0xC2) + Scan(1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(c.Name, c.Bytes);
    TMemoryBudgetScope budget(64 * kMiB);
    EXPECT_EQ(MessageOf([&] { LoadBitmapFile(c.Name); }),
              c.OverBudget ? std::string("Not enough memory to load ") + c.Name +
                                 ": the menu set needs more than 64 MiB"
                           : "Bitmap image is not valid");
  }
}

// --check and screenshots run with no X server: decoding and encoding must
// not start any SDL subsystem. A child process starts with SDL as the test
// binary left it, so this holds only if nothing before initialised SDL.
TEST_F(ImageReaderTest, DecodingNeedsNoSdlSubsystemOrDisplay) {
  WriteFile("a.png", EncodePng(Pattern(4, 4, true)));
  WriteFile("b.jpg", EncodeJpeg(Pattern(8, 8, false), 90));
  const std::string outcome = RunInChild([] {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (SDL_WasInit(0) != 0) return std::string("SDL was initialised before");
    std::string out = MessageOf([] {
      LoadBitmapFile("a.png");
      LoadBitmapFile("b.jpg");
      EncodePng(Pattern(2, 2, false));
    });
    if (SDL_WasInit(0) != 0) out += "SDL initialised";
    return out.empty() ? std::string("ok") : out;
  });
  EXPECT_EQ(outcome, "ok");
}

}  // namespace
