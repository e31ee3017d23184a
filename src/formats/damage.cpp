// Rectangles are merged as they come in, so the list holds no overlaps and
// a pixel is never sent twice for one image.
#include "formats/damage.h"

#include <algorithm>

namespace {

bool Overlap(const TPixelRect& a, const TPixelRect& b) {
  return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

TPixelRect Union(const TPixelRect& a, const TPixelRect& b) {
  const int32_t left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
  return {left, top, std::max(a.X + a.W, b.X + b.W) - left, std::max(a.Y + a.H, b.Y + b.H) - top};
}

}  // namespace

void TDamage::Add(TPixelRect rect, int32_t width, int32_t height) {
  const int64_t left = std::max<int64_t>(rect.X, 0), top = std::max<int64_t>(rect.Y, 0);
  const int64_t right = std::min<int64_t>(int64_t{rect.X} + rect.W, width);
  const int64_t bottom = std::min<int64_t>(int64_t{rect.Y} + rect.H, height);
  if (left >= right || top >= bottom) return;
  rect = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
          static_cast<int32_t>(bottom - top)};
  // A merge can make the grown rectangle overlap others: merge until none
  // does.
  for (size_t i = 0; i < count_;) {
    if (Overlap(rects_[i], rect)) {
      rect = Union(rects_[i], rect);
      rects_[i] = rects_[--count_];
      i = 0;
    } else {
      ++i;
    }
  }
  if (count_ == kMaxRects) {
    for (size_t i = 0; i < count_; ++i) rect = Union(rects_[i], rect);
    count_ = 0;
  }
  rects_[count_++] = rect;
}

void TDamage::All(int32_t width, int32_t height) {
  count_ = 0;
  Add({0, 0, width, height}, width, height);
}
