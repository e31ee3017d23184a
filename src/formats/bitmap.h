// A 32-bit image held in memory: one uint32_t per pixel, 0x00RRGGBB, rows
// top-down without padding (in memory: blue, green, red, unused bytes). An
// image with Alpha set holds straight (not premultiplied) alpha in the top
// byte, 0xAARRGGBB, and some pixel of it is not opaque; every other image
// has 0 there. CopyRect and BlendRect are the only ways pixels move between
// images; both clip to both images.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
  bool Alpha = false;

  TBitmap() = default;
  TBitmap(int width, int height, uint32_t fill = 0);

  uint32_t* Row(int y) { return Pixels.data() + static_cast<size_t>(y) * Width; }
  const uint32_t* Row(int y) const { return Pixels.data() + static_cast<size_t>(y) * Width; }
  uint32_t At(int x, int y) const { return Row(y)[x]; }
};

using TBitmapPtr = std::shared_ptr<TBitmap>;

// The largest images a file may describe; a claim beyond them makes the file
// invalid rather than a request for gigabytes.
constexpr int64_t kMaxImageSide = 65535;
constexpr int64_t kMaxImagePixels = int64_t{1} << 28;

// Copies w x h pixels from (sx, sy) of src to (dx, dy) of dst. Whatever lies
// outside either image is skipped, so nothing outside their memory is touched.
void CopyRect(TBitmap& dst, int dx, int dy, const TBitmap& src, int sx, int sy, int w, int h);

// The same rectangle, each source pixel laid over the destination pixel by
// its alpha a: every channel becomes (src * a + dst * (255 - a)) / 255,
// rounded to nearest. The destination counts as opaque; its top byte stays.
void BlendRect(TBitmap& dst, int dx, int dy, const TBitmap& src, int sx, int sy, int w, int h);

// Sets the pixels of a w x h rectangle at (x, y) that lie inside the image.
void FillRect(TBitmap& dst, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t value);

// BlendRect for an image with alpha, CopyRect for any other.
void DrawRect(TBitmap& dst, int dx, int dy, const TBitmap& src, int sx, int sy, int w, int h);

// Packs red, green and blue into a pixel.
constexpr uint32_t MakePixel(uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}

// One channel of a straight-alpha blend, rounded to nearest (an exact half
// cannot occur, since 255 is odd).
constexpr uint32_t BlendChannel(uint32_t src, uint32_t dst, uint32_t alpha) {
  return (src * alpha + dst * (255 - alpha) + 127) / 255;
}
