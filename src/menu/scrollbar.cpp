// The thumb travels the track less its own width, so its middle runs from a
// cap and half a thumb right of the left edge to as far left of the right
// edge: the stretch a click maps onto the value.
#include "menu/scrollbar.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kThumbTravelLoss = 2 * kScrollbarCapWidth + kScrollbarThumbWidth;
constexpr int32_t kClickMargin = kScrollbarCapWidth + kScrollbarThumbWidth / 2;

}  // namespace

int64_t ScrollbarThumbOffset(int64_t width, uint8_t value) {
  // Rounded in 64 bits: with a negative Width the offset can lie below the
  // 32-bit range. The exact quotient is never a half, so the rule for halves
  // does not matter.
  return static_cast<int64_t>(
      std::nearbyint(static_cast<double>(width - kThumbTravelLoss) / 255.0 * value));
}

namespace {

int64_t StretchLeft(int32_t x, uint8_t scale) { return (int64_t{x} + kClickMargin) * scale; }
int64_t StretchRight(int32_t x, int32_t width, uint8_t scale) {
  return (int64_t{x} + width - kClickMargin) * scale;
}

}  // namespace

uint8_t ScrollbarValueAfterClick(int32_t x, int32_t width, uint8_t scale, int64_t clickX,
                                 uint8_t value) {
  const int64_t left = StretchLeft(x, scale), right = StretchRight(x, width, scale);
  if (left <= clickX && clickX <= right && right > left) {
    const long double share = 255.0L / static_cast<long double>(right - left) *
                              static_cast<long double>(clickX - left);
    value = static_cast<uint8_t>(std::nearbyint(share));  // halves to even
  }
  if (clickX < left && value > 0) --value;
  if (clickX > right && value < 255) ++value;
  return value;
}

uint8_t ScrollbarValueDragged(int32_t x, int32_t width, uint8_t scale, int64_t dragX,
                              uint8_t value) {
  const int64_t left = StretchLeft(x, scale), right = StretchRight(x, width, scale);
  if (right <= left) return value;
  return ScrollbarValueAfterClick(x, width, scale, std::clamp(dragX, left, right), value);
}
