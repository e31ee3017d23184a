// Each tick draws the background at the origin (without clearing), then every
// widget in index order: frame strips for buttons, checkboxes and pictures,
// checkbox marks, and scrollbars built from caps, track tiles and a thumb.
// Images with alpha are blended, over black where the frame has drawn nothing
// beneath them (see renderer.h). Data the arithmetic cannot handle (a Width of
// 0, a scrollbar sheet without track tile, a checkbox without marks) skips
// that drawing. A menu drawn in the same state as last time is not drawn
// again. No allocation.
#include "menu/renderer.h"

#include <algorithm>
#include <string>

#include "back_buffer/back_buffer.h"
#include "engine/engine.h"
#include "menu/model.h"
#include "menu/scrollbar.h"

int32_t FrameCount = 0;

namespace {

constexpr int32_t kFrameCountWrap = 32000;

// Coordinates beyond 32 bits can only lie outside every bitmap.
bool Fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Draws one rectangle of an image into the back buffer.
struct TBlit {
  TBitmap& Dst;

  void operator()(const TBitmap& src, int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w,
                  int64_t h) const {
    if (!Fits(dx) || !Fits(dy) || !Fits(sx) || !Fits(sy) || !Fits(w) || !Fits(h)) return;
    DrawRect(Dst, static_cast<int>(dx), static_cast<int>(dy), src, static_cast<int>(sx),
             static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h));
  }
};

// The rectangle a copy of w x h pixels from (sx, sy) of src to (dx, dy)
// reaches: within w x h, the source and the buffer. False when it is empty.
bool Reach(const TBitmap& dst, const TBitmap& src, int64_t dx, int64_t dy, int64_t sx, int64_t sy,
           int64_t w, int64_t h, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) {
  if (!Fits(dx) || !Fits(dy) || !Fits(sx) || !Fits(sy) || !Fits(w) || !Fits(h)) return false;
  x0 = std::max({dx, dx - sx, int64_t{0}});
  y0 = std::max({dy, dy - sy, int64_t{0}});
  x1 = std::min({dx + w, dx - sx + src.Width, int64_t{dst.Width}});
  y1 = std::min({dy + h, dy - sy + src.Height, int64_t{dst.Height}});
  return x0 < x1 && y0 < y1;
}

// Instead of drawing, clears to black where a blended rectangle would lie
// outside the background (width x height at the origin): what it is
// blended over there is then what this frame draws, never the last frame.
struct TClearBeneathBlend {
  TBitmap& Dst;
  int64_t BackgroundWidth, BackgroundHeight;

  void operator()(const TBitmap& src, int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w,
                  int64_t h) const {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!src.Alpha || !Reach(Dst, src, dx, dy, sx, sy, w, h, x0, y0, x1, y1)) return;
    // Right of the background, then below it.
    const int64_t right = std::max(x0, BackgroundWidth);
    FillRect(Dst, right, y0, x1 - right, y1 - y0, 0);
    const int64_t below = std::max(y0, BackgroundHeight);
    FillRect(Dst, x0, below, std::min(x1, BackgroundWidth) - x0, y1 - below, 0);
  }
};

// Instead of drawing, grows a rectangle until it holds every pixel the
// drawing would touch (the clearing beneath a blend lies within them too).
struct TExtent {
  const TBitmap& Dst;
  TPixelRect& Out;

  void operator()(const TBitmap& src, int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w,
                  int64_t h) const {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!Reach(Dst, src, dx, dy, sx, sy, w, h, x0, y0, x1, y1)) return;
    if (!Out.Empty()) {
      x0 = std::min<int64_t>(x0, Out.X);
      y0 = std::min<int64_t>(y0, Out.Y);
      x1 = std::max<int64_t>(x1, int64_t{Out.X} + Out.W);
      y1 = std::max<int64_t>(y1, int64_t{Out.Y} + Out.H);
    }
    Out = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
           static_cast<int32_t>(y1 - y0)};
  }
};

template <typename TDraw>
void DrawScrollbar(const TDraw& blit, const TMenuWidget& w, const TBitmap& strip) {
  // Only tiles that can reach the back buffer are copied.
  ForEachScrollbarPart(w.X, w.Width, w.Tag, strip.Width, blit.Dst.Width,
                       [&](int64_t dx, int64_t sx, int64_t width) {
                         blit(strip, dx, w.Y, sx, 0, width, w.Height);
                       });
}

// A widget's animation, before it is drawn: a FrameDelay of 0 is stored as 1;
// on a tick that advances, the frame moves on whenever FrameCount is a
// multiple of FrameDelay; a frame past the last one of the strip in use
// (Hover while hovered) starts again at 0. Returns the strip in use, or null
// when nothing can be drawn from it.
const TBitmap* Animate(TMenuWidget& w, bool advance) {
  if (w.FrameDelay == 0) w.FrameDelay = 1;
  if (advance && FrameCount % w.FrameDelay == 0) w.Frame += 1;
  const TBitmap* strip = (w.Hovered ? w.Hover : w.Normal).get();
  if (!strip || w.Width == 0) return nullptr;
  const int32_t frames = strip->Width / w.Width;
  if (w.Frame > frames - 1) w.Frame = 0;
  return strip;
}

template <typename TDraw>
void DrawWidget(const TDraw& blit, const TMenus& menu, const TMenuWidget& w, const TBitmap* strip) {
  if (!strip) return;
  const int64_t sourceX = int64_t{RoundHalfEven(w.Frame)} * w.Width;
  if (w.Kind == TWidgetKind::Button || w.Kind == TWidgetKind::Checkbox) {
    blit(*strip, w.X, w.Y, sourceX, 0, w.Width, w.Height);
  } else if (w.Kind == TWidgetKind::Picture) {
    if (w.Tag == 0 && w.Normal) blit(*w.Normal, w.X, w.Y, sourceX, 0, w.Width, w.Height);
  } else if (w.Kind == TWidgetKind::Scrollbar) {
    DrawScrollbar(blit, w, *strip);
  }
  if (w.Kind == TWidgetKind::Checkbox) {
    const TBitmap* mark = (w.Checked ? menu.CheckOn : menu.CheckOff).get();
    if (mark) blit(*mark, int64_t{w.X} + w.Width + 1, w.Y, 0, 0, mark->Width, mark->Height);
  }
}

bool HasAlpha(const TBitmap* b) { return b && b->Alpha; }

// Whether drawing the widget may blend: the strip in use, a picture's own
// image, or a checkbox mark has alpha.
bool MayBlend(const TMenus& menu, const TMenuWidget& w) {
  return HasAlpha(w.Drawn.Strip) || HasAlpha(w.Normal.get()) ||
         ((HasAlpha(menu.CheckOn.get()) || HasAlpha(menu.CheckOff.get())) &&
          w.Kind == TWidgetKind::Checkbox);
}

void DrawBackground(TBitmap& dst, const TBitmap& background) {
  // A background with alpha is blended over black, as nothing lies beneath it.
  if (background.Alpha) FillRect(dst, 0, 0, background.Width, background.Height, 0);
  DrawRect(dst, 0, 0, background, 0, 0, background.Width, background.Height);
}

// What the back buffer holds since the previous composition; the widgets'
// part is kept in each widget. The generations tell a new back buffer and
// new menus, whose bitmaps may lie at the addresses of the old ones.
struct TDrawnFrame {
  bool valid = false;
  uint32_t generation = 0;
  uint32_t menusGeneration = 0;
  int32_t menu = -1;
  size_t widgets = 0;
  const TBitmap* background = nullptr;
  const TBitmap* checkOn = nullptr;
  const TBitmap* checkOff = nullptr;
};

TDrawnFrame gDrawn;

// Records the widget's drawing state; returns whether it differs from what
// its previous drawing recorded.
bool Remember(TMenuWidget& w, const TBitmap* strip) {
  // The extent follows from the rest; it is worked out once the rest differs.
  const TDrawnWidget now{strip, w.Normal.get(), w.Frame, w.X, w.Y, w.Width, w.Height,
                         w.Tag, w.Checked, w.Kind, w.Drawn.Extent};
  if (w.Drawn == now) return false;
  w.Drawn = now;
  return true;
}

TDamage gSpots;  // kept here, so that a frame allocates nothing

// The smallest rectangle inside `r` that holds every pixel differing
// between the two images; empty when none does.
TPixelRect Differences(const TBitmap& now, const TBitmap& before, const TPixelRect& r) {
  int32_t left = r.X + r.W, right = r.X, top = -1, bottom = -1;
  for (int32_t y = r.Y; y < r.Y + r.H; ++y) {
    const uint32_t* a = now.Row(y) + r.X;
    const uint32_t* b = before.Row(y) + r.X;
    int32_t first = 0;
    while (first < r.W && a[first] == b[first]) ++first;
    if (first == r.W) continue;
    int32_t last = r.W - 1;
    while (a[last] == b[last]) --last;
    left = std::min(left, r.X + first);
    right = std::max(right, r.X + last + 1);
    if (top < 0) top = y;
    bottom = y + 1;
  }
  if (top < 0) return {};
  return {left, top, right - left, bottom - top};
}

// Fills BackBuffer.Damage: all of it for a whole new picture, else, within
// each spot, what really differs from the picture before (a widget's next
// frame often equals the last, or differs in a small part), and brings the
// copy of the picture before up to date.
void FindDamage(bool whole, const TDamage& spots) {
  TBitmap& now = *BackBuffer.Bitmap;
  TBitmap& before = *BackBuffer.Before;
  TDamage& damage = BackBuffer.Damage;
  if (whole) {
    damage.All(now.Width, now.Height);
    before.Pixels = now.Pixels;  // same size: copied in place
    return;
  }
  for (const TPixelRect& r : spots) {
    damage.Add(Differences(now, before, r), now.Width, now.Height);
    CopyRect(before, r.X, r.Y, now, r.X, r.Y, r.W, r.H);
  }
}

bool Compose(int32_t menuIndex, bool advance) {
  BackBuffer.Damage.Clear();
  if (RunState == kRunExit || !BackBuffer.Bitmap || !BackBuffer.Before) return false;
  TMenus* shown = MenuAt(menuIndex);
  if (!shown) return false;
  TBitmap& dst = *BackBuffer.Bitmap;
  TMenus& menu = *shown;

  // Another menu, background, marks or set of widgets, or a new buffer:
  // the whole picture changes.
  const bool whole = !gDrawn.valid || gDrawn.generation != BackBuffer.Generation ||
                     gDrawn.menusGeneration != MenusGeneration ||
                     gDrawn.menu != menuIndex || gDrawn.background != menu.Background.get() ||
                     gDrawn.checkOn != menu.CheckOn.get() ||
                     gDrawn.checkOff != menu.CheckOff.get() || gDrawn.widgets != menu.Widgets.size();
  bool changed = whole;
  // Where widgets drawn differently were and are: a widget changes the
  // picture there and nowhere else, as every other widget draws the same
  // pixels over the same ones as before.
  TDamage& spots = gSpots;
  spots.Clear();
  // The animation of every widget moves on first; drawing one widget never
  // changes another's state, so this order draws what the interleaved one
  // would.
  for (TMenuWidget& w : menu.Widgets) {
    const TPixelRect before = w.Drawn.Extent;
    const bool moved = Remember(w, Animate(w, advance));
    if (!moved && !whole) continue;
    w.Drawn.Extent = {};
    DrawWidget(TExtent{dst, w.Drawn.Extent}, menu, w, w.Drawn.Strip);
    if (!moved) continue;
    changed = true;
    spots.Add(before, dst.Width, dst.Height);
    spots.Add(w.Drawn.Extent, dst.Width, dst.Height);
  }
  gDrawn.valid = true;
  gDrawn.widgets = menu.Widgets.size();
  gDrawn.generation = BackBuffer.Generation;
  gDrawn.menusGeneration = MenusGeneration;
  gDrawn.menu = menuIndex;
  gDrawn.background = menu.Background.get();
  gDrawn.checkOn = menu.CheckOn.get();
  gDrawn.checkOff = menu.CheckOff.get();
  if (!changed) return false;

  if (menu.Background) DrawBackground(dst, *menu.Background);
  const bool blends = std::any_of(menu.Widgets.begin(), menu.Widgets.end(),
                                  [&](const TMenuWidget& w) { return MayBlend(menu, w); });
  if (blends) {
    const TClearBeneathBlend clear{dst, menu.Background ? menu.Background->Width : 0,
                                   menu.Background ? menu.Background->Height : 0};
    for (const TMenuWidget& w : menu.Widgets) DrawWidget(clear, menu, w, w.Drawn.Strip);
  }
  const TBlit draw{dst};
  for (const TMenuWidget& w : menu.Widgets) DrawWidget(draw, menu, w, w.Drawn.Strip);
  FindDamage(whole, spots);
  return true;
}

}  // namespace

void ForgetRenderedFrame() { gDrawn.valid = false; }

void ResetRendererState() {
  gDrawn = TDrawnFrame{};
  FrameCount = 0;
}

std::string DescribeRendererState() {
  const auto set = [](const TBitmap* b) { return b ? "set" : "none"; };
  return "menu.FrameCount=" + std::to_string(FrameCount) + "\n" +
         "menu.Drawn.Valid=" + std::to_string(gDrawn.valid) + "\n" +
         "menu.Drawn.Generation=" + std::to_string(gDrawn.generation) + "\n" +
         "menu.Drawn.MenusGeneration=" + std::to_string(gDrawn.menusGeneration) + "\n" +
         "menu.Drawn.Menu=" + std::to_string(gDrawn.menu) + "\n" +
         "menu.Drawn.Widgets=" + std::to_string(gDrawn.widgets) + "\n" +
         "menu.Drawn.Background=" + set(gDrawn.background) + "\n" +
         "menu.Drawn.CheckOn=" + set(gDrawn.checkOn) + "\n" +
         "menu.Drawn.CheckOff=" + set(gDrawn.checkOff) + "\n";
}

bool RenderMenu() { return Compose(CurrentMenu, true); }

bool AdvanceFrame() {
  const bool changed = RenderMenu();
  if (++FrameCount == kFrameCountWrap) FrameCount = 0;
  return changed;
}

bool DrawMenu(int32_t menuIndex) { return Compose(menuIndex, false); }
