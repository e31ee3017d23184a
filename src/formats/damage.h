// The parts of an image that changed since it was last shown: a short list
// of rectangles in image pixels, kept without allocation. Whoever sends the
// image on needs to send only these parts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct TPixelRect {
  int32_t X = 0, Y = 0, W = 0, H = 0;

  bool Empty() const { return W <= 0 || H <= 0; }
  bool operator==(const TPixelRect&) const = default;
};

class TDamage {
public:
  // More rectangles than this are folded into their bounding box: by then
  // most of the picture changes and one rectangle costs no more.
  static constexpr size_t kMaxRects = 16;

  // Adds the part of the rectangle inside a width x height image. A
  // rectangle that overlaps one already held is merged with it.
  void Add(TPixelRect rect, int32_t width, int32_t height);
  // The whole width x height image changed.
  void All(int32_t width, int32_t height);
  void Clear() { count_ = 0; }

  bool Empty() const { return count_ == 0; }
  size_t Size() const { return count_; }
  const TPixelRect* begin() const { return rects_.data(); }
  const TPixelRect* end() const { return rects_.data() + count_; }

private:
  std::array<TPixelRect, kMaxRects> rects_{};
  size_t count_ = 0;
};
