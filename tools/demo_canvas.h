// Floating-point drawing surface for the demo generator: colours, a canvas
// placed at absolute screen coordinates, signed-distance shapes with
// antialiased coverage, and the conversion to 8-bit pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace demo {

constexpr float kPi = 3.14159265358979f;

struct Rgb {
  float r = 0, g = 0, b = 0;
};

constexpr Rgb Hex(uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f};
}

inline Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

inline float SmoothStep(float edge0, float edge1, float v) {
  const float t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

// A whole-pixel rectangle in screen coordinates.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int Right() const { return x + w; }
  int Bottom() const { return y + h; }
};

// The same rectangle with sub-pixel edges, for shapes.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  float CenterX() const { return x + w / 2; }
  float CenterY() const { return y + h / 2; }
};

inline Box ToBox(Rect r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
          static_cast<float>(r.h)};
}

inline Box Inset(Box b, float d) { return {b.x + d, b.y + d, b.w - 2 * d, b.h - 2 * d}; }

inline Rect Grow(Rect r, int d) { return {r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d}; }

// A colour with the share of it that covers a pixel.
struct Ink {
  Rgb color;
  float alpha = 0;
};

// Pixels of one rectangle of the screen. Coordinates are absolute, so a crop
// of a background and the background itself are drawn on with the same calls
// and come out identical where nothing else was drawn.
class Canvas {
 public:
  explicit Canvas(Rect area, Rgb fill = {})
      : area_(area), pixels_(static_cast<size_t>(std::max(area.w, 0)) * std::max(area.h, 0), fill) {}

  Rect Area() const { return area_; }
  bool Contains(int x, int y) const {
    return x >= area_.x && y >= area_.y && x < area_.Right() && y < area_.Bottom();
  }
  Rgb& At(int x, int y) { return pixels_[Index(x, y)]; }
  const Rgb& At(int x, int y) const { return pixels_[Index(x, y)]; }

  void Blend(int x, int y, Rgb c, float alpha) {
    if (alpha <= 0 || !Contains(x, y)) return;
    Rgb& p = At(x, y);
    p = Mix(p, c, std::min(alpha, 1.0f));
  }

  Canvas Crop(Rect r) const {
    Canvas out(r);
    for (int y = r.y; y < r.Bottom(); ++y)
      for (int x = r.x; x < r.Right(); ++x)
        if (Contains(x, y)) out.At(x, y) = At(x, y);
    return out;
  }

  // Copies the other canvas's pixels over this one where the two overlap.
  void Stamp(const Canvas& src) {
    const Rect r = src.Area();
    for (int y = r.y; y < r.Bottom(); ++y)
      for (int x = r.x; x < r.Right(); ++x)
        if (Contains(x, y)) At(x, y) = src.At(x, y);
  }

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y - area_.y) * area_.w + static_cast<size_t>(x - area_.x);
  }

  Rect area_;
  std::vector<Rgb> pixels_;
};

// Calls shade(px, py) with the centre of every pixel of `area` that lies on
// the canvas and blends the ink it returns.
template <class Shader>
void Paint(Canvas& c, Rect area, Shader shade) {
  const Rect a = c.Area();
  const int x0 = std::max(area.x, a.x), x1 = std::min(area.Right(), a.Right());
  const int y0 = std::max(area.y, a.y), y1 = std::min(area.Bottom(), a.Bottom());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Ink ink = shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      c.Blend(x, y, ink.color, ink.alpha);
    }
}

inline void PaintAll(Canvas& c, auto shade) { Paint(c, c.Area(), shade); }

// ---- Signed distances: negative inside, positive outside, in pixels. ----

inline float RoundRectDistance(float px, float py, Box b, float radius) {
  radius = std::min({radius, b.w / 2, b.h / 2});
  const float qx = std::fabs(px - b.CenterX()) - (b.w / 2 - radius);
  const float qy = std::fabs(py - b.CenterY()) - (b.h / 2 - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

inline float CircleDistance(float px, float py, float cx, float cy, float r) {
  return std::hypot(px - cx, py - cy) - r;
}

inline float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  const float t = len2 > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct Point {
  float x = 0, y = 0;
};

// Any simple polygon: even-odd inside test, distance to the nearest edge.
inline float PolygonDistance(float px, float py, const std::vector<Point>& pts) {
  float best = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const Point a = pts[j], b = pts[i];
    best = std::min(best, SegmentDistance(px, py, a.x, a.y, b.x, b.y));
    if ((b.y > py) != (a.y > py) && px < (a.x - b.x) * (py - b.y) / (a.y - b.y) + b.x)
      inside = !inside;
  }
  return inside ? -best : best;
}

// Share of a pixel covered by a shape whose edge lies at distance d.
inline float Coverage(float d) { return Clamp01(0.5f - d); }

// Soft light outside a shape: full at the edge, gone at `reach`, with a
// smooth tail so that it never ends in a visible step.
inline float Falloff(float d, float reach) {
  if (d <= 0) return 1.0f;
  if (d >= reach) return 0.0f;
  const float t = 1.0f - d / reach;
  return t * t * t;
}

inline Rect BoundsOf(Box b, float margin) {
  const int x0 = static_cast<int>(std::floor(b.x - margin));
  const int y0 = static_cast<int>(std::floor(b.y - margin));
  const int x1 = static_cast<int>(std::ceil(b.x + b.w + margin));
  const int y1 = static_cast<int>(std::ceil(b.y + b.h + margin));
  return {x0, y0, x1 - x0, y1 - y0};
}

// ---- Shapes built on the distances. ----

// Rounded rectangle filled with a vertical gradient.
inline void FillRoundRect(Canvas& c, Box b, float radius, Rgb top, Rgb bottom, float alpha = 1) {
  Paint(c, BoundsOf(b, 1), [&](float px, float py) {
    const float t = Clamp01((py - b.y) / b.h);
    return Ink{Mix(top, bottom, t), alpha * Coverage(RoundRectDistance(px, py, b, radius))};
  });
}

// Outline of a rounded rectangle, `width` pixels wide just inside its edge;
// tint(px, py) gives its colour and opacity along the way.
template <class Tint>
void StrokeRoundRect(Canvas& c, Box b, float radius, float width, float alpha, Tint tint) {
  Paint(c, BoundsOf(b, 1), [&](float px, float py) {
    const float d = RoundRectDistance(px, py, b, radius);
    const float band = std::fabs(d + width / 2) - width / 2;
    const Ink ink = tint(px, py);
    return Ink{ink.color, alpha * ink.alpha * Coverage(band)};
  });
}

inline void GlowRoundRect(Canvas& c, Box b, float radius, float reach, Rgb color, float strength) {
  Paint(c, BoundsOf(b, reach), [&](float px, float py) {
    const float d = RoundRectDistance(px, py, b, radius);
    return Ink{color, d > 0 ? strength * Falloff(d, reach) : 0.0f};
  });
}

// A soft shadow: solid under the shape, fading out over `reach` around it.
inline void ShadowRoundRect(Canvas& c, Box b, float radius, float reach, Rgb color, float strength) {
  Paint(c, BoundsOf(b, reach), [&](float px, float py) {
    return Ink{color, strength * Falloff(RoundRectDistance(px, py, b, radius), reach)};
  });
}

inline void FillCircle(Canvas& c, float cx, float cy, float r, Rgb color, float alpha = 1) {
  Paint(c, BoundsOf({cx - r, cy - r, 2 * r, 2 * r}, 1), [&](float px, float py) {
    return Ink{color, alpha * Coverage(CircleDistance(px, py, cx, cy, r))};
  });
}

inline void StrokeCircle(Canvas& c, float cx, float cy, float r, float width, Rgb color, float alpha) {
  Paint(c, BoundsOf({cx - r, cy - r, 2 * r, 2 * r}, width + 1), [&](float px, float py) {
    return Ink{color, alpha * Coverage(std::fabs(CircleDistance(px, py, cx, cy, r)) - width / 2)};
  });
}

// A round light: full at the centre, fading to nothing at `radius`.
inline void SoftSpot(Canvas& c, float cx, float cy, float radius, Rgb color, float strength) {
  Paint(c, BoundsOf({cx, cy, 0, 0}, radius), [&](float px, float py) {
    const float t = Clamp01(1.0f - std::hypot(px - cx, py - cy) / radius);
    return Ink{color, strength * t * t * (3.0f - 2.0f * t)};
  });
}

// A line with round ends.
inline void Line(Canvas& c, Point a, Point b, float width, Rgb color, float alpha = 1) {
  const Box bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  Paint(c, BoundsOf(bounds, width + 1), [&](float px, float py) {
    return Ink{color, alpha * Coverage(SegmentDistance(px, py, a.x, a.y, b.x, b.y) - width / 2)};
  });
}

inline void FillPolygon(Canvas& c, const std::vector<Point>& pts, Rgb color, float alpha = 1) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Point& p : pts) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  Paint(c, BoundsOf({x0, y0, x1 - x0, y1 - y0}, 1), [&](float px, float py) {
    return Ink{color, alpha * Coverage(PolygonDistance(px, py, pts))};
  });
}

// ---- 8-bit output. ----

// Pixels as they go into a file: rows top-down, three bytes (R, G, B) each.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Rounds to 8 bits with a 4 x 4 ordered dither keyed to screen position, so
// that dark gradients show no bands and a crop of a background quantises to
// exactly the pixels of the background itself.
inline Image Quantize(const Canvas& c) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const Rect a = c.Area();
  Image out{a.w, a.h, std::vector<uint8_t>(static_cast<size_t>(a.w) * a.h * 3)};
  size_t i = 0;
  for (int y = a.y; y < a.Bottom(); ++y)
    for (int x = a.x; x < a.Right(); ++x) {
      const float bias = (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f;
      const Rgb p = c.At(x, y);
      for (float v : {p.r, p.g, p.b})
        out.rgb[i++] = static_cast<uint8_t>(std::clamp(std::floor(v * 255.0f + bias), 0.0f, 255.0f));
    }
  return out;
}

// Images of one height side by side, left to right. For an animation strip
// all are one frame wide, so frame k fills the columns k * width to
// (k + 1) * width - 1.
inline Image JoinFrames(const std::vector<Image>& parts) {
  Image strip;
  for (const Image& p : parts) strip.width += p.width;
  strip.height = parts.empty() ? 0 : parts.front().height;
  strip.rgb.resize(static_cast<size_t>(strip.width) * strip.height * 3);
  size_t left = 0;
  for (const Image& p : parts) {
    for (int y = 0; y < std::min(p.height, strip.height); ++y) {
      const auto from = p.rgb.begin() + static_cast<std::ptrdiff_t>(y) * p.width * 3;
      const auto to = strip.rgb.begin() +
                      static_cast<std::ptrdiff_t>((static_cast<size_t>(y) * strip.width + left) * 3);
      std::copy_n(from, p.width * 3, to);
    }
    left += static_cast<size_t>(p.width);
  }
  return strip;
}

}  // namespace demo
