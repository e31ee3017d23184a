// Deliberately the slowest, most obvious form of the copy.
#include "support/reference_copy.h"

#include <sstream>

void ReferenceCopy(TBitmap& dst, int64_t dx, int64_t dy, const TBitmap& src, int64_t sx,
                   int64_t sy, int64_t w, int64_t h) {
  for (int y = 0; y < dst.Height; ++y) {
    for (int x = 0; x < dst.Width; ++x) {
      const int64_t i = x - dx, j = y - dy;
      if (i < 0 || i >= w || j < 0 || j >= h) continue;
      const int64_t u = sx + i, v = sy + j;
      if (u < 0 || u >= src.Width || v < 0 || v >= src.Height) continue;
      dst.Row(y)[x] = src.At(static_cast<int>(u), static_cast<int>(v));
    }
  }
}

std::string Diff(const TBitmap& want, const TBitmap& got) {
  if (want.Width != got.Width || want.Height != got.Height) return "sizes differ";
  std::ostringstream out;
  int count = 0;
  for (int y = 0; y < want.Height; ++y) {
    for (int x = 0; x < want.Width; ++x) {
      if (want.At(x, y) == got.At(x, y)) continue;
      if (++count <= 6) {
        out << "(" << x << "," << y << ") want " << std::hex << want.At(x, y) << " got "
            << got.At(x, y) << std::dec << "; ";
      }
    }
  }
  if (count > 0) out << count << " pixels differ";
  return out.str();
}
