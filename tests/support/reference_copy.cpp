// Deliberately the slowest, most obvious form of the copy and the blend.
#include "support/reference_copy.h"

#include <cmath>
#include <functional>
#include <sstream>

namespace {

// Walks the whole destination and maps each pixel back to the source, so clipping takes no
// arithmetic on the rectangle: with dx = -2 and sx = 0, destination column 0 has i = 2 and reads
// source column 2. The 64-bit sums let offsets lie far outside either image.
void ForEachCopied(TBitmap& dst, int64_t dx, int64_t dy, const TBitmap& src, int64_t sx,
                   int64_t sy, int64_t w, int64_t h,
                   const std::function<void(uint32_t& to, uint32_t from)>& put) {
  for (int y = 0; y < dst.Height; ++y) {
    for (int x = 0; x < dst.Width; ++x) {
      const int64_t i = x - dx, j = y - dy;
      if (i < 0 || i >= w || j < 0 || j >= h) continue;
      const int64_t u = sx + i, v = sy + j;
      // Tested before the narrowing casts below, which therefore see only valid source
      // coordinates.
      if (u < 0 || u >= src.Width || v < 0 || v >= src.Height) continue;
      put(dst.Row(y)[x], src.At(static_cast<int>(u), static_cast<int>(v)));
    }
  }
}

// The top byte of `from` is the weight a: with a = 128, a channel of 255 over 0 gives 128. Weight
// 0 leaves `to` unchanged, and 255 takes the source's colour.
uint32_t Blended(uint32_t to, uint32_t from) {
  const double a = from >> 24;
  uint32_t out = to & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    const double s = (from >> shift) & 0xFF, d = (to >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround((s * a + d * (255 - a)) / 255)) << shift;
  }
  return out;
}

}  // namespace

void ReferenceCopy(TBitmap& dst, int64_t dx, int64_t dy, const TBitmap& src, int64_t sx,
                   int64_t sy, int64_t w, int64_t h) {
  ForEachCopied(dst, dx, dy, src, sx, sy, w, h, [](uint32_t& to, uint32_t from) { to = from; });
}

void ReferenceDraw(TBitmap& dst, int64_t dx, int64_t dy, const TBitmap& src, int64_t sx,
                   int64_t sy, int64_t w, int64_t h) {
  // Without alpha, the source's top byte is no weight, so pixels are copied whole, that byte
  // included.
  if (!src.Alpha) return ReferenceCopy(dst, dx, dy, src, sx, sy, w, h);
  ForEachCopied(dst, dx, dy, src, sx, sy, w, h,
                [](uint32_t& to, uint32_t from) { to = Blended(to, from); });
}

std::string Diff(const TBitmap& want, const TBitmap& got) {
  if (want.Width != got.Width || want.Height != got.Height) return "sizes differ";
  std::ostringstream out;
  int count = 0;
  for (int y = 0; y < want.Height; ++y) {
    for (int x = 0; x < want.Width; ++x) {
      if (want.At(x, y) == got.At(x, y)) continue;
      // Counting goes on past the six listed pixels, so the total covers the whole image.
      if (++count <= 6) {
        out << "(" << x << "," << y << ") want " << std::hex << want.At(x, y) << " got "
            << got.At(x, y) << std::dec << "; ";
      }
    }
  }
  if (count > 0) out << count << " pixels differ";
  return out.str();
}
