// Pixel storage and the clipped rectangle copy that every drawing step uses.
#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>

TBitmap::TBitmap(int width, int height, uint32_t fill)
    : Width(std::max(width, 0)), Height(std::max(height, 0)),
      Pixels(static_cast<size_t>(Width) * Height, fill) {}

void CopyRect(TBitmap& dst, int dx, int dy, const TBitmap& src, int sx, int sy, int w, int h) {
  // Work in 64 bits so that extreme coordinates from data cannot overflow.
  int64_t x0 = 0, y0 = 0, x1 = w, y1 = h;  // offsets within the copied rectangle
  auto clip = [](int64_t& lo, int64_t& hi, int64_t origin, int64_t limit) {
    lo = std::max(lo, -origin);
    hi = std::min(hi, limit - origin);
  };
  clip(x0, x1, sx, src.Width);
  clip(y0, y1, sy, src.Height);
  clip(x0, x1, dx, dst.Width);
  clip(y0, y1, dy, dst.Height);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t bytes = static_cast<size_t>(x1 - x0) * sizeof(uint32_t);
  auto copyRow = [&](int64_t y) {
    const uint32_t* from = src.Row(static_cast<int>(sy + y)) + (sx + x0);
    uint32_t* to = dst.Row(static_cast<int>(dy + y)) + (dx + x0);
    std::memmove(to, from, bytes);
  };
  // Within one image, a copy downwards goes bottom row first so that no row
  // is read after it has been overwritten; memmove handles overlap in a row.
  if (&dst == &src && dy > sy) {
    for (int64_t y = y1 - 1; y >= y0; --y) copyRow(y);
  } else {
    for (int64_t y = y0; y < y1; ++y) copyRow(y);
  }
}
