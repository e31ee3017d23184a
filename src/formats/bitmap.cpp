// Pixel storage and the clipped rectangle copies that every drawing step uses.
#include "formats/bitmap.h"

#include <algorithm>
#include <cstring>

TBitmap::TBitmap(int width, int height, uint32_t fill)
    : Width(std::max(width, 0)), Height(std::max(height, 0)),
      Pixels(static_cast<size_t>(Width) * Height, fill) {}

namespace {

// The part of a w x h rectangle that lies inside both images, as offsets
// within the rectangle; empty when nothing does.
struct TClip {
  int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
};

TClip Clip(const TBitmap& dst, int dx, int dy, const TBitmap& src, int sx, int sy, int w, int h) {
  // Work in 64 bits so that extreme coordinates from data cannot overflow.
  TClip c{0, 0, w, h};
  auto clip = [](int64_t& lo, int64_t& hi, int64_t origin, int64_t limit) {
    lo = std::max(lo, -origin);
    hi = std::min(hi, limit - origin);
  };
  clip(c.X0, c.X1, sx, src.Width);
  clip(c.Y0, c.Y1, sy, src.Height);
  clip(c.X0, c.X1, dx, dst.Width);
  clip(c.Y0, c.Y1, dy, dst.Height);
  return c;
}

// Calls row(y) for every row of the clip in an order that, within one image,
// reads no row after it has been overwritten: a copy downwards goes bottom
// row first.
template <typename TRowFn>
void ForEachRow(const TClip& c, bool sameImage, int dy, int sy, TRowFn row) {
  if (sameImage && dy > sy) {
    for (int64_t y = c.Y1 - 1; y >= c.Y0; --y) row(y);
  } else {
    for (int64_t y = c.Y0; y < c.Y1; ++y) row(y);
  }
}

uint32_t BlendPixel(uint32_t src, uint32_t dst) {
  const uint32_t a = src >> 24;
  if (a == 255) return (dst & 0xFF000000u) | (src & 0x00FFFFFFu);
  if (a == 0) return dst;
  uint32_t out = dst & 0xFF000000u;
  for (int shift : {16, 8, 0})
    out |= BlendChannel((src >> shift) & 0xFF, (dst >> shift) & 0xFF, a) << shift;
  return out;
}

}  // namespace

void CopyRect(TBitmap& dst, int dx, int dy, const TBitmap& src, int sx, int sy, int w, int h) {
  const TClip c = Clip(dst, dx, dy, src, sx, sy, w, h);
  if (c.Empty()) return;
  const size_t bytes = static_cast<size_t>(c.X1 - c.X0) * sizeof(uint32_t);
  // A narrow part of a wide image (a frame of a strip) is read a few rows
  // ahead: the processor does not guess rows that lie far apart by itself.
  const bool ahead = static_cast<size_t>(src.Width) * sizeof(uint32_t) >= 4 * bytes;
  constexpr int64_t kRowsAhead = 4;
  const auto fetch = [&](int64_t y) {
    const char* row = reinterpret_cast<const char*>(src.Row(static_cast<int>(sy + y)) + (sx + c.X0));
    for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(row + b);
  };
  if (ahead) {
    for (int64_t y = c.Y0 + 1; y < std::min(c.Y0 + kRowsAhead, c.Y1); ++y) fetch(y);
  }
  // memmove handles overlap within a row.
  ForEachRow(c, &dst == &src, dy, sy, [&](int64_t y) {
    const uint32_t* from = src.Row(static_cast<int>(sy + y)) + (sx + c.X0);
    uint32_t* to = dst.Row(static_cast<int>(dy + y)) + (dx + c.X0);
    if (ahead && y + kRowsAhead < c.Y1) fetch(y + kRowsAhead);
    std::memmove(to, from, bytes);
  });
}

void BlendRect(TBitmap& dst, int dx, int dy, const TBitmap& src, int sx, int sy, int w, int h) {
  const TClip c = Clip(dst, dx, dy, src, sx, sy, w, h);
  if (c.Empty()) return;
  const int64_t n = c.X1 - c.X0;
  // Within one row of one image, a blend to the right goes right to left.
  const bool backwards = &dst == &src && dy == sy && dx > sx;
  ForEachRow(c, &dst == &src, dy, sy, [&](int64_t y) {
    const uint32_t* from = src.Row(static_cast<int>(sy + y)) + (sx + c.X0);
    uint32_t* to = dst.Row(static_cast<int>(dy + y)) + (dx + c.X0);
    if (backwards) {
      for (int64_t x = n - 1; x >= 0; --x) to[x] = BlendPixel(from[x], to[x]);
    } else {
      for (int64_t x = 0; x < n; ++x) to[x] = BlendPixel(from[x], to[x]);
    }
  });
}

void FillRect(TBitmap& dst, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t value) {
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + w, dst.Width);
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + h, dst.Height);
  if (x0 >= x1 || y0 >= y1) return;
  for (int64_t row = y0; row < y1; ++row) {
    uint32_t* p = dst.Row(static_cast<int>(row));
    std::fill(p + x0, p + x1, value);
  }
}

void DrawRect(TBitmap& dst, int dx, int dy, const TBitmap& src, int sx, int sy, int w, int h) {
  if (src.Alpha)
    BlendRect(dst, dx, dy, src, sx, sy, w, h);
  else
    CopyRect(dst, dx, dy, src, sx, sy, w, h);
}
