// A 32-bit image held in memory: one uint32_t per pixel, 0x00RRGGBB, rows
// top-down without padding (in memory: blue, green, red, unused bytes).
// CopyRect is the only way pixels move between images; it clips to both.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;

  TBitmap() = default;
  TBitmap(int width, int height, uint32_t fill = 0);

  uint32_t* Row(int y) { return Pixels.data() + static_cast<size_t>(y) * Width; }
  const uint32_t* Row(int y) const { return Pixels.data() + static_cast<size_t>(y) * Width; }
  uint32_t At(int x, int y) const { return Row(y)[x]; }
};

using TBitmapPtr = std::shared_ptr<TBitmap>;

// Copies w x h pixels from (sx, sy) of src to (dx, dy) of dst. Whatever lies
// outside either image is skipped, so nothing outside their memory is touched.
void CopyRect(TBitmap& dst, int dx, int dy, const TBitmap& src, int sx, int sy, int w, int h);

// Packs red, green and blue into a pixel.
constexpr uint32_t MakePixel(uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}
