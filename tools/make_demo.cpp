// Draws the bundled demo menu set from code and writes it into a folder:
// config.cfg, the menu script menus.dat, one caption file per menu under
// data/, and every background and widget strip as a 24-bit bitmap.
// Usage: make_demo OUTDIR. Needs only the program's image writer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "demo_canvas.h"
#include "demo_files.h"
#include "os/image_file.h"

namespace {

using namespace demo;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr Rect kScreen{0, 0, kScreenWidth, kScreenHeight};

// ---- Palette: a night sky of navy and indigo with one warm accent. ----

constexpr Rgb kNight = Hex(0x080B20);
constexpr Rgb kDeep = Hex(0x131236);
constexpr Rgb kIndigo = Hex(0x26195C);
constexpr Rgb kViolet = Hex(0x7A5CFF);
constexpr Rgb kLavender = Hex(0xB8B0FF);
constexpr Rgb kAmber = Hex(0xFFB648);
constexpr Rgb kCoral = Hex(0xFF6F5B);
constexpr Rgb kWhite = Hex(0xFFFFFF);
constexpr Rgb kShadow = Hex(0x02020A);
constexpr Rgb kPlateTop = Hex(0x2C2870);
constexpr Rgb kPlateBottom = Hex(0x1D1A52);
constexpr Rgb kCardTop = Hex(0x1C1A4A);
constexpr Rgb kCardBottom = Hex(0x15143A);

// Caption colours, as the caption files write them.
constexpr uint32_t kInkText = 0xF4F1FF;
constexpr uint32_t kMutedText = 0xB3AEE2;
constexpr uint32_t kAccentText = 0xFFBE62;

// Warm accent running from amber on the left to coral on the right.
Rgb Accent(float t) { return Mix(kAmber, kCoral, Clamp01(t)); }

// ---- Caption metrics. Captions are set in Arial (a metric-compatible face
// where Arial itself is missing); these place them by eye on shapes that the
// backgrounds draw. ----

int PixelHeight(int points) { return (points * 96 + 36) / 72; }

// Distance from the top of a caption widget to the middle of its capitals.
int CapCentre(int points) { return static_cast<int>(std::lround(0.56 * PixelHeight(points))); }

int LineHeight(int points) { return static_cast<int>(std::ceil(1.15 * PixelHeight(points))); }

// Rough advance of a short caption in bold, for sizing key caps.
int BoldWidth(std::string_view text, int points) {
  float em = 0;
  for (char ch : text) em += (ch >= '0' && ch <= '9') ? 0.556f : (ch >= 'A' && ch <= 'Z') ? 0.72f : 0.58f;
  return static_cast<int>(std::ceil(em * static_cast<float>(PixelHeight(points))));
}

// ---- Output folder. ----

class Output {
 public:
  explicit Output(fs::path dir) : dir_(std::move(dir)) {
    fs::create_directories(dir_ / "data");
  }

  // Writes the image and returns the name the menu script refers to it by.
  std::string Bitmap(const std::string& name, const Image& img) const {
    WriteBmp((dir_ / name).string(), ToBitmap(img));
    return name;
  }
  void Text(const fs::path& relative, const std::string& bytes) const { SaveBytes(dir_ / relative, bytes); }

 private:
  fs::path dir_;
};

// ---- Scenery. ----

struct Mood {
  Point coolLight;  // where the violet haze gathers
  Point warmLight;  // the faint warm glow opposite it
  float wavePhase = 0;
  uint32_t seed = 1;
};

class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  float Next() {  // 0 <= value < 1
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }

 private:
  uint32_t state_;
};

// Thin flowing lines across the lower part of the screen.
void DrawWaves(Canvas& c, float phase) {
  for (int i = 0; i < 5; ++i) {
    const float fi = static_cast<float>(i);
    const float base = 318 + fi * 22, amp = 22 + fi * 5;
    const float k = 2 * kPi / (560 + fi * 70), shift = phase + fi * 0.8f;
    auto f = [&](float x) { return base + amp * std::sin(k * x + shift) + 0.35f * amp * std::sin(1.9f * k * x + 2 * shift); };
    const Rgb tone = Mix(kLavender, kAmber, fi / 6);
    const float alpha = 0.085f - fi * 0.011f;
    const Rect band{0, static_cast<int>(base - 1.4f * amp) - 2, kScreenWidth, static_cast<int>(2.8f * amp) + 4};
    Paint(c, band, [&](float px, float py) {
      const float slope = (f(px + 0.5f) - f(px - 0.5f));
      const float d = std::fabs(py - f(px)) / std::sqrt(1 + slope * slope);
      return Ink{tone, alpha * Coverage(d - 0.6f)};
    });
  }
}

void DrawStars(Canvas& c, uint32_t seed) {
  Random rnd(seed);
  for (int i = 0; i < 90; ++i) {
    const float x = rnd.Next() * kScreenWidth, y = rnd.Next() * kScreenHeight;
    const float size = 0.45f + rnd.Next() * rnd.Next() * 0.9f;
    const float bright = 0.15f + rnd.Next() * 0.5f;
    const Rgb tone = Mix(kLavender, kWhite, rnd.Next());
    if (bright > 0.55f) SoftSpot(c, x, y, 5, tone, 0.12f);
    FillCircle(c, x, y, size, tone, bright);
  }
}

// Large out-of-focus discs of light.
void DrawBokeh(Canvas& c, uint32_t seed) {
  Random rnd(seed * 7 + 3);
  for (int i = 0; i < 7; ++i) {
    const float x = rnd.Next() * kScreenWidth, y = rnd.Next() * kScreenHeight;
    const float r = 14 + rnd.Next() * 34;
    const Rgb tone = Mix(kViolet, kLavender, rnd.Next());
    Paint(c, BoundsOf({x - r, y - r, 2 * r, 2 * r}, 2), [&](float px, float py) {
      const float d = CircleDistance(px, py, x, y, r);
      const float rimLight = 0.5f + 0.5f * SmoothStep(-6, 0, d);
      return Ink{tone, 0.06f * rimLight * Clamp01(0.5f - d * 0.5f)};
    });
  }
}

void DrawVignette(Canvas& c) {
  PaintAll(c, [](float px, float py) {
    const float d = std::hypot((px - 320) / 400, (py - 240) / 330);
    return Ink{kShadow, 0.5f * SmoothStep(0.55f, 1.3f, d)};
  });
}

Canvas PaintBackdrop(const Mood& mood) {
  Canvas c(kScreen);
  PaintAll(c, [](float px, float py) {
    const float t = Clamp01((px * 0.45f + py) / (kScreenWidth * 0.45f + kScreenHeight));
    return Ink{t < 0.5f ? Mix(kNight, kDeep, t * 2) : Mix(kDeep, kIndigo, t * 2 - 1), 1};
  });
  SoftSpot(c, mood.coolLight.x, mood.coolLight.y, 380, kViolet, 0.30f);
  SoftSpot(c, mood.warmLight.x, mood.warmLight.y, 320, kCoral, 0.15f);
  DrawBokeh(c, mood.seed);
  DrawWaves(c, mood.wavePhase);
  DrawStars(c, mood.seed);
  DrawVignette(c);
  return c;
}

// A raised panel. Inside its rounded border every row is one colour from
// left to right, so slider tiles repeat on it without seams.
void DrawCard(Canvas& c, Rect r) {
  const Box b = ToBox(r);
  const float radius = 18;
  ShadowRoundRect(c, {b.x + 4, b.y + 12, b.w - 8, b.h - 8}, radius, 26, kShadow, 0.5f);
  GlowRoundRect(c, b, radius, 16, kViolet, 0.07f);
  FillRoundRect(c, b, radius, kCardTop, kCardBottom);
  StrokeRoundRect(c, b, radius, 1, 1, [&](float, float py) {
    const float t = Clamp01((py - b.y) / b.h);
    return Ink{kLavender, 0.30f * (1 - t) + 0.06f};
  });
}

// A hairline across a card, fading at both ends.
void DrawDivider(Canvas& c, int x0, int x1, int y, Rgb tone, float alpha) {
  Paint(c, {x0, y, x1 - x0, 1}, [&](float px, float) {
    const float t = (px - static_cast<float>(x0)) / static_cast<float>(x1 - x0);
    return Ink{tone, alpha * SmoothStep(0, 0.12f, t) * SmoothStep(1, 0.88f, t)};
  });
}

// Dots that tell which of several screens is showing.
void DrawPageDots(Canvas& c, int cx, int cy, int count, int current) {
  const float gap = 22;
  const float left = static_cast<float>(cx) - gap * static_cast<float>(count - 1) / 2;
  for (int i = 0; i < count; ++i) {
    const float x = left + gap * static_cast<float>(i), y = static_cast<float>(cy);
    if (i == current) {
      const Box pill{x - 9, y - 4, 18, 8};
      GlowRoundRect(c, pill, 4, 8, kAmber, 0.35f);
      Paint(c, BoundsOf(pill, 1), [&](float px, float py) {
        return Ink{Accent((px - pill.x) / pill.w), Coverage(RoundRectDistance(px, py, pill, 4))};
      });
    } else {
      FillCircle(c, x, y, 3.5f, kLavender, 0.35f);
    }
  }
}

// ---- Icons, drawn into a square of about 2 * size around their centre. ----

enum class Icon { Play, Sliders, Star, Power, Back, Bars, Home, Globe };

void DrawIcon(Canvas& c, Icon icon, float cx, float cy, float size, Rgb tone) {
  const float w = size * 0.2f;  // stroke width
  switch (icon) {
    case Icon::Play:
      FillPolygon(c, {{cx - size * 0.38f, cy - size * 0.55f}, {cx + size * 0.6f, cy}, {cx - size * 0.38f, cy + size * 0.55f}}, tone);
      break;
    case Icon::Sliders:
      for (int i = -1; i <= 1; ++i) {
        const float y = cy + static_cast<float>(i) * size * 0.5f;
        const float knob = cx + size * (i == 0 ? 0.3f : i < 0 ? -0.3f : 0.05f);
        Line(c, {cx - size * 0.65f, y}, {cx + size * 0.65f, y}, w * 0.75f, tone, 0.8f);
        FillCircle(c, knob, y, size * 0.2f, tone);
      }
      break;
    case Icon::Star: {
      std::vector<Point> pts;
      for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        const float r = (i % 2 == 0) ? size * 0.72f : size * 0.3f;
        pts.push_back({cx + r * std::cos(a), cy + size * 0.06f + r * std::sin(a)});
      }
      FillPolygon(c, pts, tone);
      break;
    }
    case Icon::Power: {
      const float r = size * 0.55f, gap = 0.55f;  // half-angle of the opening at the top
      const Point endL{cx - r * std::sin(gap), cy - r * std::cos(gap)};
      const Point endR{cx + r * std::sin(gap), cy - r * std::cos(gap)};
      Paint(c, BoundsOf({cx - r, cy - r, 2 * r, 2 * r}, w + 1), [&](float px, float py) {
        const float angle = std::atan2(px - cx, -(py - cy));  // 0 straight up
        float d = std::fabs(CircleDistance(px, py, cx, cy, r));
        if (std::fabs(angle) < gap)
          d = std::min(std::hypot(px - endL.x, py - endL.y), std::hypot(px - endR.x, py - endR.y));
        return Ink{tone, Coverage(d - w / 2)};
      });
      Line(c, {cx, cy - size * 0.75f}, {cx, cy - size * 0.1f}, w, tone);
      break;
    }
    case Icon::Back:
      Line(c, {cx - size * 0.55f, cy}, {cx + size * 0.55f, cy}, w, tone);
      Line(c, {cx - size * 0.55f, cy}, {cx - size * 0.1f, cy - size * 0.45f}, w, tone);
      Line(c, {cx - size * 0.55f, cy}, {cx - size * 0.1f, cy + size * 0.45f}, w, tone);
      break;
    case Icon::Bars:
      for (int i = -1; i <= 1; ++i) {
        const float x = cx + static_cast<float>(i) * size * 0.42f;
        const float h = size * (i == 0 ? 0.6f : 0.35f);
        Line(c, {x, cy - h}, {x, cy + h}, w * 1.1f, tone);
      }
      break;
    case Icon::Home: {
      const float s = size * 0.62f;
      FillPolygon(c, {{cx, cy - s * 1.05f}, {cx + s * 1.05f, cy - s * 0.05f}, {cx + s * 0.72f, cy - s * 0.05f},
                      {cx + s * 0.72f, cy + s * 0.85f}, {cx - s * 0.72f, cy + s * 0.85f},
                      {cx - s * 0.72f, cy - s * 0.05f}, {cx - s * 1.05f, cy - s * 0.05f}},
                  tone);
      break;
    }
    case Icon::Globe: {
      const float r = size * 0.68f, rx = r * 0.42f;
      StrokeCircle(c, cx, cy, r, w * 0.8f, tone, 1);
      Line(c, {cx - r, cy}, {cx + r, cy}, w * 0.7f, tone);
      // One meridian, an upright ellipse through the poles.
      Paint(c, BoundsOf({cx - rx, cy - r, 2 * rx, 2 * r}, w + 1), [&](float px, float py) {
        const float d = std::fabs(std::hypot((px - cx) / rx, (py - cy) / r) - 1) * rx;
        return Ink{tone, Coverage(d - w * 0.35f)};
      });
      break;
    }
  }
}

// Small speaker with one or three sound waves.
void DrawSpeaker(Canvas& c, float cx, float cy, int waves, Rgb tone, float alpha) {
  FillPolygon(c, {{cx - 7, cy - 3}, {cx - 4, cy - 3}, {cx + 1, cy - 7}, {cx + 1, cy + 7}, {cx - 4, cy + 3}, {cx - 7, cy + 3}}, tone, alpha);
  for (int i = 0; i < waves; ++i) {
    const float r = 5.0f + 3.5f * static_cast<float>(i);
    Paint(c, BoundsOf({cx, cy - r, r + 2, 2 * r}, 2), [&](float px, float py) {
      const float angle = std::atan2(py - cy, px - (cx + 1));
      const float arc = std::fabs(CircleDistance(px, py, cx + 1, cy, r)) - 0.7f;
      return Ink{tone, alpha * Coverage(arc) * SmoothStep(0.95f, 0.75f, std::fabs(angle))};
    });
  }
}

// ---- Pill buttons: an animated image button carrying the glow, with the
// caption and key cap as caption-file buttons laid over its plate. The plate
// under the captions never changes, so it is painted into the background as
// well, and the captions' transparent backdrop matches it exactly. ----

constexpr int kGlowMargin = 10;
constexpr int kPillFrames = 12;
constexpr int kCaptionPoints = 15;
constexpr int kKeyPoints = 10;

struct PillButton {
  std::string file;  // base name of its strips
  Rect pill;         // the visible pill; the widget adds the glow margin
  Icon icon = Icon::Play;
  std::string caption;
  std::string keyLabel;  // shown on the key cap; empty for no cap
  int hotKey = 0;
  std::string command;
  float phase = 0;  // where in its loop the idle shimmer starts
};

Box KeyCapBox(const PillButton& b) {
  const Box p = ToBox(b.pill);
  const float w = static_cast<float>(BoldWidth(b.keyLabel, kKeyPoints) + 12);
  return {p.x + p.w - 14 - w, p.CenterY() - 11, w, 22};
}

void DrawIconDisc(Canvas& c, const PillButton& b, bool hover, float t) {
  const Box p = ToBox(b.pill);
  const float cx = p.x + p.h / 2, cy = p.CenterY(), r = p.h / 2 - 7;
  if (hover) {
    const float ripple = r + 2 + 6 * t;
    StrokeCircle(c, cx, cy, ripple, 1.5f, kAmber, 0.7f * (1 - t) * (1 - t));
    Paint(c, BoundsOf({cx - r, cy - r, 2 * r, 2 * r}, 1), [&](float px, float py) {
      return Ink{Accent((px - cx + r) / (2 * r) * 0.8f + (py - cy + r) / (2 * r) * 0.4f),
                 Coverage(CircleDistance(px, py, cx, cy, r))};
    });
    FillCircle(c, cx - r * 0.3f, cy - r * 0.35f, r * 0.5f, kWhite, 0.12f);
    DrawIcon(c, b.icon, cx, cy, r * 0.62f, kNight);
  } else {
    FillCircle(c, cx, cy, r, kViolet, 0.26f);
    StrokeCircle(c, cx, cy, r - 0.5f, 1, kLavender, 0.30f);
    DrawIcon(c, b.icon, cx, cy, r * 0.62f, Mix(kLavender, kWhite, 0.6f));
  }
}

// t runs from 0 to 1 over the animation loop.
void DrawPill(Canvas& c, const PillButton& b, bool hover, float t) {
  const Box p = ToBox(b.pill);
  const float r = p.h / 2;
  const float pulse = 0.5f - 0.5f * std::cos(2 * kPi * t);

  ShadowRoundRect(c, {p.x, p.y + 3, p.w, p.h}, r, kGlowMargin - 3, kShadow, 0.45f);
  if (hover)
    GlowRoundRect(c, p, r, kGlowMargin, Mix(kAmber, kCoral, 0.35f), 0.30f + 0.30f * pulse);
  else
    GlowRoundRect(c, p, r, kGlowMargin, kViolet, 0.08f + 0.06f * pulse);

  FillRoundRect(c, p, r, kPlateTop, kPlateBottom, 0.94f);
  // A soft sheen on the upper half of the plate.
  Paint(c, BoundsOf(p, 0), [&](float px, float py) {
    const float d = RoundRectDistance(px, py, p, r);
    const float upper = SmoothStep(p.CenterY(), p.y, py);
    return Ink{kWhite, 0.05f * upper * Coverage(d + 1)};
  });

  if (hover) {
    StrokeRoundRect(c, p, r, 1.6f, 1, [&](float px, float) { return Ink{Accent((px - p.x) / p.w), 1}; });
  } else {
    // Idle shimmer: a highlight runs along the rim during the first part of the loop.
    const float sweep = p.x - 80 + (p.w + 160) * std::min(t * 1.6f, 1.0f);
    StrokeRoundRect(c, p, r, 1.2f, 1, [&](float px, float) {
      const float spot = t < 0.625f ? std::exp(-std::pow((px - sweep) / 26, 2.0f)) : 0.0f;
      return Ink{Mix(kLavender, kWhite, spot), 0.32f + 0.6f * spot};
    });
  }

  if (!b.keyLabel.empty()) {
    const Box cap = KeyCapBox(b);
    FillRoundRect(c, cap, 6, kWhite, kWhite, 0.06f);
    StrokeRoundRect(c, cap, 6, 1, 1, [&](float px, float) {
      return hover ? Ink{Accent((px - cap.x) / cap.w), 0.9f} : Ink{kLavender, 0.30f};
    });
  }
  DrawIconDisc(c, b, hover, t);
}

Rect CaptionRect(const PillButton& b) {
  const Rect p = b.pill;
  const int left = p.x + p.h + 4;
  const int right = b.keyLabel.empty() ? p.Right() - p.h / 2 : static_cast<int>(KeyCapBox(b).x) - 6;
  return {left, p.y + p.h / 2 - CapCentre(kCaptionPoints), right - left, LineHeight(kCaptionPoints)};
}

Rect KeyLabelRect(const PillButton& b) {
  const Box cap = KeyCapBox(b);
  const int w = BoldWidth(b.keyLabel, kKeyPoints) + 2;
  const int x = static_cast<int>(std::lround(cap.CenterX())) - w / 2 + 1;
  const int y = static_cast<int>(std::lround(cap.CenterY())) - CapCentre(kKeyPoints);
  return {x, y, w, LineHeight(kKeyPoints)};
}

Image RenderFrame(const Canvas& under, auto draw) {
  Canvas frame = under;
  draw(frame);
  return Quantize(frame);
}

void AddPillButton(Menu& m, Canvas& bg, const Output& out, const PillButton& b) {
  const Rect area = Grow(b.pill, kGlowMargin);
  const Canvas under = bg.Crop(area);
  std::vector<Image> normal, hover;
  for (int k = 0; k < kPillFrames; ++k) {
    const float t = static_cast<float>(k) / kPillFrames;
    const float idle = std::fmod(t + b.phase, 1.0f);
    normal.push_back(RenderFrame(under, [&](Canvas& f) { DrawPill(f, b, false, idle); }));
    hover.push_back(RenderFrame(under, [&](Canvas& f) { DrawPill(f, b, true, t); }));
  }
  Canvas rest = under;
  DrawPill(rest, b, false, std::fmod(b.phase, 1.0f));
  bg.Stamp(rest);

  m.Add(ImageWidget{"button", area, out.Bitmap(b.file + "_normal.bmp", JoinFrames(normal)),
                    out.Bitmap(b.file + "_hover.bmp", JoinFrames(hover)), 3, b.command, 0, b.hotKey});
  m.Add(TextWidget{"button", CaptionRect(b), {"Arial", kCaptionPoints, kInkText}, b.caption, b.command});
  if (!b.keyLabel.empty())
    m.Add(TextWidget{"button", KeyLabelRect(b), {"Arial", kKeyPoints, kMutedText}, b.keyLabel, b.command});
}

// ---- Pictures: animated strips cut from the background they sit on. ----

void AddPicture(Menu& m, const Output& out, const std::string& file, const Canvas& bg, Rect area,
                int frames, int delay, auto draw) {
  const Canvas under = bg.Crop(area);
  std::vector<Image> strip;
  for (int k = 0; k < frames; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(frames);
    strip.push_back(RenderFrame(under, [&](Canvas& f) { draw(f, t); }));
  }
  const std::string name = out.Bitmap(file, JoinFrames(strip));
  m.Add(ImageWidget{"picture", area, name, name, delay, "", 0, 0});
}

// A glowing planet with a moon circling it on a tilted orbit.
void DrawOrbitLogo(Canvas& c, float cx, float cy, float t) {
  const float rx = 34, ry = 11, tilt = -0.32f, planet = 16;
  const float ct = std::cos(tilt), st = std::sin(tilt);
  auto orbitPoint = [&](float a) {
    const float u = rx * std::cos(a), v = ry * std::sin(a);
    return Point{cx + u * ct - v * st, cy + u * st + v * ct};
  };
  // Orbit ring, front half (v > 0, nearer to us) or back half.
  auto drawRing = [&](bool front) {
    Paint(c, BoundsOf({cx - rx, cy - rx, 2 * rx, 2 * rx}, 2), [&](float px, float py) {
      const float dx = px - cx, dy = py - cy;
      const float u = dx * ct + dy * st, v = -dx * st + dy * ct;
      const float f = std::hypot(u / rx, v / ry);
      const float grad = std::hypot(u / (rx * rx), v / (ry * ry)) / std::max(f, 1e-4f);
      const float d = std::fabs(f - 1) / std::max(grad, 1e-4f);
      const float side = SmoothStep(-1.5f, 1.5f, v);
      return Ink{kLavender, (front ? side * 0.85f : (1 - side) * 0.35f) * Coverage(d - 0.6f)};
    });
  };
  const float angle = 2 * kPi * t;
  const bool moonInFront = std::sin(angle) > 0;
  auto drawMoon = [&] {
    for (int i = 5; i >= 1; --i) {  // fading trail
      const Point p = orbitPoint(angle - 0.13f * static_cast<float>(i));
      FillCircle(c, p.x, p.y, 3.2f - 0.4f * static_cast<float>(i), kLavender, 0.10f * static_cast<float>(6 - i));
    }
    const Point p = orbitPoint(angle);
    SoftSpot(c, p.x, p.y, 10, kLavender, 0.35f);
    FillCircle(c, p.x, p.y, 4, Mix(kLavender, kWhite, 0.7f));
  };

  SoftSpot(c, cx, cy, 44, kCoral, 0.22f + 0.06f * std::sin(2 * kPi * t));
  drawRing(false);
  if (!moonInFront) drawMoon();
  Paint(c, BoundsOf({cx - planet, cy - planet, 2 * planet, 2 * planet}, 1), [&](float px, float py) {
    const float light = Clamp01(1 - std::hypot(px - (cx - 6), py - (cy - 7)) / (planet * 1.9f));
    const Rgb body = Mix(Mix(Hex(0x8A2E5A), kCoral, Clamp01(light * 1.6f)), kAmber, Clamp01(light * 1.6f - 0.7f));
    return Ink{Mix(body, kWhite, std::pow(light, 6.0f) * 0.8f), Coverage(CircleDistance(px, py, cx, cy, planet))};
  });
  drawRing(true);
  if (moonInFront) drawMoon();
}

// Twelve dots around a circle with a bright head chasing its tail.
void DrawSpinner(Canvas& c, float cx, float cy, float t) {
  for (int i = 0; i < 12; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 12 - kPi / 2;
    const float age = std::fmod(t * 12 - static_cast<float>(i) + 24, 12.0f) / 12;  // 0 at the head
    const float heat = std::pow(1 - age, 2.0f);
    const float x = cx + 12 * std::cos(a), y = cy + 12 * std::sin(a);
    FillCircle(c, x, y, 2.2f + 0.8f * heat, Mix(kViolet, kAmber, heat), 0.35f + 0.65f * heat);
  }
}

constexpr int kBarCount = 11;

float BarLevel(int i, float t) {
  const float fi = static_cast<float>(i);
  const float a = std::sin(2 * kPi * (t + fi * 0.37f)), b = std::sin(2 * kPi * (2 * t + fi * 0.61f));
  const float arch = 1 - std::pow((fi - 5) / 6.5f, 2.0f);
  return Clamp01(0.12f + arch * (0.45f + 0.3f * a + 0.2f * b));
}

// A row of level bars; level(i) gives the height of bar i from 0 to 1.
void DrawBars(Canvas& c, Rect area, auto level, float alpha) {
  const float barW = 7, gap = 5;
  const float left = static_cast<float>(area.x) + (static_cast<float>(area.w) - kBarCount * barW - (kBarCount - 1) * gap) / 2;
  const float bottom = static_cast<float>(area.Bottom()) - 3, full = static_cast<float>(area.h) - 6;
  for (int i = 0; i < kBarCount; ++i) {
    const float h = std::max(barW, full * level(i));
    const Box bar{left + static_cast<float>(i) * (barW + gap), bottom - h, barW, h};
    Paint(c, BoundsOf(bar, 1), [&](float px, float py) {
      const float up = Clamp01((bottom - py) / full);
      return Ink{Mix(kViolet, Accent(static_cast<float>(i) / kBarCount), up), alpha * Coverage(RoundRectDistance(px, py, bar, 3.5f))};
    });
  }
}

// ---- Check marks: a toggle switch, drawn beside its checkbox. ----

constexpr int kSwitchWidth = 44;
constexpr int kSwitchHeight = 24;

void DrawSwitch(Canvas& c, Rect area, bool on) {
  const Box track = Inset(ToBox(area), 1);
  const float r = track.h / 2;
  if (on) {
    GlowRoundRect(c, track, r, 1, kAmber, 0.3f);
    Paint(c, BoundsOf(track, 1), [&](float px, float py) {
      return Ink{Accent((px - track.x) / track.w), Coverage(RoundRectDistance(px, py, track, r))};
    });
  } else {
    FillRoundRect(c, track, r, Hex(0x14123A), Hex(0x221F55));
    StrokeRoundRect(c, track, r, 1, 1, [](float, float) { return Ink{kLavender, 0.35f}; });
  }
  const float kx = on ? track.x + track.w - r : track.x + r, ky = track.CenterY();
  FillCircle(c, kx, ky + 1, r - 2.5f, kShadow, 0.35f);
  FillCircle(c, kx, ky, r - 3, on ? kWhite : Mix(kLavender, kWhite, 0.3f));
}

// ---- Slider sheet: left cap, right cap, thumb, track tile. ----

void DrawGroove(Canvas& c, Rect bar, bool hover) {
  const Box groove{static_cast<float>(bar.x) + 6, static_cast<float>(bar.y) + static_cast<float>(bar.h) / 2 - 3,
                   static_cast<float>(bar.w) - 12, 6};
  FillRoundRect(c, groove, 3, Hex(0x0C0B26), Hex(0x0C0B26), 0.8f);
  StrokeRoundRect(c, groove, 3, 1, 1, [&](float, float) {
    return hover ? Ink{kAmber, 0.55f} : Ink{kLavender, 0.28f};
  });
}

void DrawThumb(Canvas& c, Rect thumb, bool hover) {
  const Box knob{static_cast<float>(thumb.x) + 1, static_cast<float>(thumb.y) + 1, 8, static_cast<float>(thumb.h) - 2};
  FillRoundRect(c, {knob.x, knob.y + 1, knob.w, knob.h}, 4, kShadow, kShadow, 0.5f);
  const Rgb top = hover ? Mix(kAmber, kWhite, 0.35f) : kAmber;
  const Rgb bottom = hover ? Mix(kCoral, kWhite, 0.2f) : kCoral;
  FillRoundRect(c, knob, 4, top, bottom);
  Line(c, {knob.CenterX(), knob.y + 5}, {knob.CenterX(), knob.y + knob.h - 5}, 1, kWhite, hover ? 0.6f : 0.35f);
}

Image SliderSheet(const Canvas& bg, Rect bar, bool hover) {
  Canvas whole = bg.Crop(bar);
  DrawGroove(whole, bar, hover);
  Canvas thumb = whole.Crop({bar.x + 15, bar.y, 10, bar.h});
  DrawThumb(thumb, thumb.Area(), hover);
  return JoinFrames({Quantize(whole.Crop({bar.x, bar.y, 15, bar.h})),
                     Quantize(whole.Crop({bar.Right() - 15, bar.y, 15, bar.h})), Quantize(thumb),
                     Quantize(whole.Crop({bar.x + 15, bar.y, 20, bar.h}))});
}

// ---- Captions. ----

TextWidget Label(Rect r, int points, uint32_t color, std::string caption) {
  return TextWidget{"picture", r, {"Arial", points, color}, std::move(caption), ""};
}

// A small amber heading over a large title, top left.
// Narrower where something stands to the right of it.
void AddHeading(Menu& m, int x, int y, std::string eyebrow, std::string title, int width = 420) {
  m.Add(Label({x + 1, y, std::min(300, width), LineHeight(10)}, 10, kAccentText, std::move(eyebrow)));
  m.Add(Label({x, y + 16, width, LineHeight(24)}, 24, kInkText, std::move(title)));
}

// ---- Menus. ----

constexpr Rect kBackPill{80, 410, 180, 44};

// The Greek page's words, in UTF-8.
std::string Utf8(std::u8string_view text) { return {reinterpret_cast<const char*>(text.data()), text.size()}; }

const std::string kGreek = Utf8(u8"Ελληνικά");
const std::string kGreekLanguage = Utf8(u8"ΓΛΩΣΣΑ");
const std::string kGreekBack = Utf8(u8"Επιστροφή");
const std::string kGreekHome = Utf8(u8"Αρχική");
const std::string kGreekBody =
    Utf8(u8"Κάθε οθόνη αυτής της επίδειξης είναι απλά δεδομένα: μια εικόνα φόντου, λίγες "
         u8"κινούμενες λωρίδες και ένα σύντομο σενάριο που λέει τι κάνει κάθε κλικ.|"
         u8"|Οι λεζάντες αυτής της σελίδας διαβάζονται από αρχείο UTF-8 με σήμα σειράς byte. "
         u8"Ό,τι λείπει από τη γραμματοσειρά της λεζάντας το δίνει άλλη γραμματοσειρά του συστήματος.");
const std::string kGreekAlphabet = Utf8(u8"Α Β Γ Δ Ε Ζ Η Θ Ι Κ Λ Μ Ν Ξ Ο Π Ρ Σ Τ Υ Φ Χ Ψ Ω");

PillButton BackButton(std::string file, std::string command) {
  return {std::move(file), kBackPill, Icon::Back, "Back", "Esc", 27, std::move(command), 0};
}

Menu MainMenu(const Output& out) {
  Menu m("MainMenu");
  Canvas bg = PaintBackdrop({{110, 70}, {600, 470}, 0.0f, 11});
  DrawDivider(bg, 170, 470, 138, kAmber, 0.45f);

  const Rect logo{160, 28, 96, 96};
  const PillButton buttons[] = {
      {"main_start", {170, 162, 300, 46}, Icon::Play, "Start", "1", '1', "Play", 0.0f},
      {"main_options", {170, 228, 300, 46}, Icon::Sliders, "Options", "2", '2', "Options", 0.85f},
      {"main_credits", {170, 294, 300, 46}, Icon::Star, "Credits", "3", '3', "Credits1", 0.70f},
      {"main_quit", {170, 360, 300, 46}, Icon::Power, "Quit", "4", '4', "Exit", 0.55f},
  };
  AddPicture(m, out, "main_logo.bmp", bg, logo, 24, 2, [&](Canvas& f, float t) {
    DrawOrbitLogo(f, 208, 76, t);
  });
  for (const PillButton& b : buttons) AddPillButton(m, bg, out, b);

  // The name in two colours; "menu" is 113 pixels wide at this size.
  m.Add(Label({266, 38, 120, 56}, 34, kInkText, "menu"));
  m.Add(Label({379, 38, 180, 56}, 34, kAccentText, "shell"));
  m.Add(Label({269, 92, 300, LineHeight(12)}, 12, kMutedText, "data-driven menus, drawn in code"));
  m.Add(Label({204, 446, 260, LineHeight(10)}, 10, kMutedText, "Keys 1 to 4 pick an entry  \xB7  Esc goes back"));
  m.background = out.Bitmap("bg_main.bmp", Quantize(bg));
  return m;
}

Menu PlayMenu(const Output& out) {
  Menu m("Play");
  Canvas bg = PaintBackdrop({{540, 60}, {80, 460}, 1.7f, 23});
  const Rect card{80, 112, 480, 262};
  DrawCard(bg, card);
  DrawDivider(bg, card.x + 24, card.Right() - 24, 312, kLavender, 0.14f);

  AddPicture(m, out, "play_spinner.bmp", bg, {104, 322, 40, 40}, 12, 2, [&](Canvas& f, float t) {
    DrawSpinner(f, 124, 342, t);
  });
  AddPillButton(m, bg, out, BackButton("play_back", "PreviousMenu"));

  AddHeading(m, 80, 38, "CHAPTER ONE", "The journey begins");
  m.Add(Label({104, 136, 432, 170}, 12, kInkText,
              "Every screen of this demo is plain data: a background picture, a few animated "
              "strips and a short script that says what each click does.|"
              "|Captions like this one are set in real fonts when the menu loads, so the words "
              "stay crisp. Point at a button to watch it glow, or use the keyboard: the keys "
              "shown on the buttons work too, and Esc always takes you back."));
  m.Add(Label({154, 333, 380, LineHeight(11)}, 11, kMutedText, "Loading the world... or pretending to, at least."));
  m.background = out.Bitmap("bg_play.bmp", Quantize(bg));
  return m;
}

Menu OptionsMenu(const Output& out) {
  Menu m("Options");
  m.utf8 = true;  // one caption names a language in its own script
  Canvas bg = PaintBackdrop({{560, 90}, {60, 440}, 3.1f, 37});
  const Rect card{80, 112, 480, 282};
  DrawCard(bg, card);
  DrawDivider(bg, card.x + 24, card.Right() - 24, 198, kLavender, 0.14f);
  DrawDivider(bg, card.x + 24, card.Right() - 24, 290, kLavender, 0.14f);

  // Row 1: a caption checkbox whose mark, a switch, sits at the right end.
  const Rect hints{104, 136, 387, 24};
  const Rect mark{hints.Right() + 1, hints.y, kSwitchWidth, kSwitchHeight};
  for (bool on : {true, false}) {
    Canvas sw = bg.Crop(mark);
    DrawSwitch(sw, mark, on);
    (on ? m.checkOn : m.checkOff) = out.Bitmap(on ? "check_on.bmp" : "check_off.bmp", Quantize(sw));
    if (!on) bg.Stamp(sw);
  }

  // Row 2: volume slider between a quiet and a loud speaker.
  const Rect bar{296, 226, 200, 20};
  DrawSpeaker(bg, 278, 236, 1, kLavender, 0.7f);
  DrawSpeaker(bg, 518, 236, 3, kLavender, 0.7f);
  const int slider =
      m.Add(ImageWidget{"scrollbar", bar, out.Bitmap("slider_normal.bmp", SliderSheet(bg, bar, false)),
                        out.Bitmap("slider_hover.bmp", SliderSheet(bg, bar, true)), 1, "", 180, 0});
  m.says[slider] = "Volume";

  // Row 3: a button that shows and hides the level bars beside it. The
  // background keeps a dim copy of the bars, seen while they are hidden.
  const Rect bars{404, 318, 132, 44};
  DrawBars(bg, bars, [](int) { return 0.0f; }, 0.35f);
  const int barsWidget = static_cast<int>(m.images.size());
  AddPicture(m, out, "options_levels.bmp", bg, bars, 16, 2, [&](Canvas& f, float t) {
    DrawBars(f, bars, [&](int i) { return BarLevel(i, t); }, 1.0f);
  });
  AddPillButton(m, bg, out, {"options_levels", {104, 318, 240, 44}, Icon::Bars, "Visualizer", "V", 'v',
                             "SwapTag:" + std::to_string(barsWidget), 0.3f});
  AddPillButton(m, bg, out, BackButton("options_back", "PreviousMenu"));
  // The language named in its own script, which the code page cannot hold,
  // at the top right, above the rows the arrows walk down.
  AddPillButton(m, bg, out, {"options_greek", {360, 46, 200, 44}, Icon::Globe, kGreek, "G", 'g', "Greek", 0.6f});

  AddHeading(m, 80, 38, "SETTINGS", "Options", 260);
  m.Add(TextWidget{"checkbox", hints, {"Arial", kCaptionPoints, kInkText}, "Show hints", ""});
  m.Add(Label({104, 165, 380, LineHeight(10)}, 10, kMutedText, "A short tip under each option"));
  m.Add(Label({104, 224, 170, LineHeight(kCaptionPoints)}, kCaptionPoints, kInkText, "Volume"));
  m.Add(Label({104, 251, 170, LineHeight(10)}, 10, kMutedText, "Click along the bar"));
  m.background = out.Bitmap("bg_options.bmp", Quantize(bg));
  return m;
}

// A page in Greek, its captions read from a UTF-8 caption file. Its face is
// the one every other page asks for; where that face lacks a character, the
// system's fallback draws it.
Menu GreekMenu(const Output& out) {
  Menu m("Greek");
  m.utf8 = true;
  Canvas bg = PaintBackdrop({{90, 80}, {590, 450}, 2.3f, 41});
  const Rect card{80, 112, 480, 262};
  DrawCard(bg, card);
  DrawDivider(bg, card.x + 24, card.Right() - 24, 318, kLavender, 0.14f);

  AddPillButton(m, bg, out, {"greek_back", {80, 410, 220, 44}, Icon::Back, kGreekBack, "Esc", 27, "PreviousMenu", 0});
  AddPillButton(m, bg, out, {"greek_home", {340, 410, 220, 44}, Icon::Home, kGreekHome, "Enter", 13, "MainMenu", 0.45f});

  AddHeading(m, 80, 38, kGreekLanguage, kGreek);
  m.Add(Label({104, 136, 432, 170}, 12, kInkText, kGreekBody));
  m.Add(Label({104, 331, 432, LineHeight(11)}, 11, kMutedText, kGreekAlphabet));
  m.background = out.Bitmap("bg_greek.bmp", Quantize(bg));
  return m;
}

// The credits screens share one card; dots under it tell the page.
constexpr Rect kCreditsCard{80, 112, 480, 254};

Canvas CreditsBackdrop(int page, uint32_t seed) {
  Canvas bg = PaintBackdrop({{320, 40}, {320, 520}, 0.9f * static_cast<float>(page), seed});
  DrawCard(bg, kCreditsCard);
  DrawPageDots(bg, 320, kCreditsCard.Bottom() + 30, 3, page);
  return bg;
}

struct Credit {
  std::string role, name;  // '|' breaks a long name
};

// Small amber roles over names, stacked down the card.
void AddCredits(Menu& m, const std::vector<Credit>& credits) {
  int y = kCreditsCard.y + 28;
  for (const Credit& c : credits) {
    const int lines = 1 + static_cast<int>(std::count(c.name.begin(), c.name.end(), '|'));
    m.Add(Label({112, y, 420, LineHeight(10)}, 10, kAccentText, c.role));
    m.Add(Label({111, y + 17, 420, lines * LineHeight(17)}, 17, kInkText, c.name));
    y += 17 + lines * LineHeight(17) + 22;
  }
}

Menu Credits1(const Output& out) {
  Menu m("Credits1");
  m.enterCommand = "WaitAndGoToNext:2500";
  const Canvas bg = CreditsBackdrop(0, 51);
  AddHeading(m, 80, 38, "CREDITS", "Made with care");
  AddCredits(m, {{"DESIGN AND CODE", "The menushell developers"},
                 {"ARTWORK", "Drawn entirely in code: gradients,|soft shapes and a little glow"},
                 {"ANIMATION", "Looping strips of twelve frames"}});
  m.background = out.Bitmap("bg_credits1.bmp", Quantize(bg));
  return m;
}

Menu Credits2(const Output& out) {
  Menu m("Credits2");
  m.enterCommand = "WaitAndGoToNext:2500";
  const Canvas bg = CreditsBackdrop(1, 52);
  AddHeading(m, 80, 38, "CREDITS", "Standing on shoulders");
  AddCredits(m, {{"TYPE", "Liberation Sans, found by fontconfig|and set with FreeType"},
                 {"BUILT WITH", "C++20 and SDL2"},
                 {"WITH THANKS TO", "Everyone who pressed Start"}});
  m.background = out.Bitmap("bg_credits2.bmp", Quantize(bg));
  return m;
}

Menu Credits3(const Output& out) {
  Menu m("Credits3");
  Canvas bg = CreditsBackdrop(2, 53);
  AddPicture(m, out, "credits_logo.bmp", bg, {272, 122, 96, 96}, 24, 2, [&](Canvas& f, float t) {
    DrawOrbitLogo(f, 320, 170, t);
  });
  AddPillButton(m, bg, out, {"credits_home", {190, 280, 260, 46}, Icon::Home, "Main menu", "Enter", 13, "MainMenu", 0});
  AddHeading(m, 80, 38, "CREDITS", "Thank you for playing");
  m.Add(Label({212, 232, 300, LineHeight(12)}, 12, kMutedText, "See you at the main menu."));
  m.background = out.Bitmap("bg_credits3.bmp", Quantize(bg));
  return m;
}

std::string ConfigText() {
  TextFile f;
  f.Line("[PARAMS]");
  f.Line("ScreenWidth=" + std::to_string(kScreenWidth));
  f.Line("ScreenHeight=" + std::to_string(kScreenHeight));
  f.Line("FullScreen=0");
  f.Line("MaxScreen=0");
  f.Line("FitScreen=0");
  f.Line("MenuFileName=menus.dat");
  f.Line("BackgroundColor=clBlack");
  f.Line("Title=menushell demo");
  return f.Bytes();
}

void WriteDemo(const fs::path& dir) {
  const Output out(dir);
  // Credits1 and Credits2 advance by themselves to the menu stored after them.
  const std::vector<Menu> menus = {MainMenu(out), PlayMenu(out),  OptionsMenu(out), Credits1(out),
                                   Credits2(out), Credits3(out), GreekMenu(out)};
  for (const Menu& m : menus)
    if (!m.texts.empty()) out.Text(fs::path("data") / (m.name + ".mn"), CaptionFileText(m));
  out.Text("menus.dat", ScriptText(menus));
  out.Text("config.cfg", ConfigText());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo OUTDIR\n";
    return 2;
  }
  try {
    WriteDemo(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "make_demo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
