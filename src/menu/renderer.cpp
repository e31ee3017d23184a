// Each tick works out every widget's look (animation first), and redraws the
// parts of the back buffer where a look changed: the background there
// (except beneath opaque images, which cover it whole), then every widget
// reaching in, in index order, each drawing cut to the part. Widgets draw
// frame strips for buttons, checkboxes and pictures, checkbox marks, and
// scrollbars built from caps, track tiles and a thumb. Images with alpha are
// blended, over black where the frame has drawn nothing beneath them (see
// renderer.h). Data the arithmetic cannot handle (a Width of 0, a scrollbar
// sheet without track tile, a checkbox without marks) skips that drawing.
// No allocation.
#include "menu/renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "back_buffer/back_buffer.h"
#include "engine/engine.h"
#include "menu/model.h"
#include "menu/scrollbar.h"

int32_t FrameCount = 0;

namespace {

constexpr int32_t kFrameCountWrap = 32000;

TRenderWork gWork;

// Coordinates beyond 32 bits can only lie outside every bitmap.
bool Fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

bool Meet(const TPixelRect& a, const TPixelRect& b) {
  return !a.Empty() && !b.Empty() && a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H &&
         b.Y < a.Y + a.H;
}

// The rectangle a copy of w x h pixels from (sx, sy) of src to (dx, dy)
// reaches: within w x h, the source and the buffer. Empty when it is.
TPixelRect Reach(const TBitmap& dst, const TBitmap& src, int64_t dx, int64_t dy, int64_t sx,
                 int64_t sy, int64_t w, int64_t h) {
  if (!Fits(dx) || !Fits(dy) || !Fits(sx) || !Fits(sy) || !Fits(w) || !Fits(h)) return {};
  const int64_t x0 = std::max({dx, dx - sx, int64_t{0}});
  const int64_t y0 = std::max({dy, dy - sy, int64_t{0}});
  const int64_t x1 = std::min({dx + w, dx - sx + src.Width, int64_t{dst.Width}});
  const int64_t y1 = std::min({dy + h, dy - sy + src.Height, int64_t{dst.Height}});
  if (x0 >= x1 || y0 >= y1) return {};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}

// The part of `r` inside `clip`; empty when they do not meet.
TPixelRect Cut(const TPixelRect& r, const TPixelRect& clip) {
  if (!Meet(r, clip)) return {};
  const int32_t x0 = std::max(r.X, clip.X), y0 = std::max(r.Y, clip.Y);
  return {x0, y0, std::min(r.X + r.W, clip.X + clip.W) - x0,
          std::min(r.Y + r.H, clip.Y + clip.H) - y0};
}

int64_t Area(const TPixelRect& r) { return int64_t{r.W} * r.H; }

void Fill(TBitmap& dst, const TPixelRect& r, uint32_t value) {
  if (r.Empty()) return;
  FillRect(dst, r.X, r.Y, r.W, r.H, value);
  gWork.Written += Area(r);
}

// Draws, inside `Clip`, one rectangle of an image into the back buffer.
struct TBlit {
  TBitmap& Dst;
  TPixelRect Clip;

  void operator()(const TBitmap& src, int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w,
                  int64_t h) const {
    const TPixelRect r = Cut(Reach(Dst, src, dx, dy, sx, sy, w, h), Clip);
    if (r.Empty()) return;
    DrawRect(Dst, r.X, r.Y, src, static_cast<int>(sx + (r.X - dx)),
             static_cast<int>(sy + (r.Y - dy)), r.W, r.H);
    gWork.Written += Area(r);
  }
};

// Instead of drawing, clears to black, inside `Clip`, where a blended
// rectangle would lie outside the background (width x height at the
// origin): what it is blended over there is then what this frame draws,
// never the last frame.
struct TClearBeneathBlend {
  TBitmap& Dst;
  TPixelRect Clip;
  int32_t BackgroundWidth, BackgroundHeight;

  void operator()(const TBitmap& src, int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w,
                  int64_t h) const {
    if (!src.Alpha) return;
    const TPixelRect r = Cut(Reach(Dst, src, dx, dy, sx, sy, w, h), Clip);
    if (r.Empty()) return;
    // Right of the background, then below it.
    const int32_t right = std::max(r.X, BackgroundWidth);
    Fill(Dst, {right, r.Y, r.X + r.W - right, r.H}, 0);
    const int32_t below = std::max(r.Y, BackgroundHeight);
    Fill(Dst, {r.X, below, std::min(r.X + r.W, BackgroundWidth) - r.X, r.Y + r.H - below}, 0);
  }
};

// Instead of drawing, grows a rectangle until it holds every pixel the
// drawing would touch (the clearing beneath a blend lies within them too).
struct TExtent {
  const TBitmap& Dst;
  TPixelRect& Out;

  void operator()(const TBitmap& src, int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w,
                  int64_t h) const {
    const TPixelRect r = Reach(Dst, src, dx, dy, sx, sy, w, h);
    if (r.Empty()) return;
    if (Out.Empty()) {
      Out = r;
      return;
    }
    const int32_t x0 = std::min(Out.X, r.X), y0 = std::min(Out.Y, r.Y);
    Out = {x0, y0, std::max(Out.X + Out.W, r.X + r.W) - x0,
           std::max(Out.Y + Out.H, r.Y + r.H) - y0};
  }
};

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

// What the widget's drawing depends on, given the strip in use: a button or
// checkbox draws a frame of it, a picture a frame of its Normal strip while
// its tag is 0, a scrollbar its parts from it; other kinds draw nothing.
TWidgetLook LookOf(const TMenuWidget& w, const TBitmap* strip) {
  TWidgetLook look;
  look.Kind = w.Kind;
  if (!strip) return look;
  switch (w.Kind) {
    case TWidgetKind::Button:
    case TWidgetKind::Checkbox:
      look.Source = strip;
      look.Frame = RoundHalfEven(w.Frame);
      look.Checked = w.Kind == TWidgetKind::Checkbox && w.Checked;
      break;
    case TWidgetKind::Picture:
      if (w.Tag != 0 || !w.Normal) return look;
      look.Source = w.Normal.get();
      look.Frame = RoundHalfEven(w.Frame);
      break;
    case TWidgetKind::Scrollbar:
      look.Source = strip;
      look.Value = w.Tag;
      break;
    case TWidgetKind::Unknown:
      return look;
  }
  look.X = w.X;
  look.Y = w.Y;
  look.Width = w.Width;
  look.Height = w.Height;
  return look;
}

// The widget's image: a frame of its strip, or a scrollbar's parts (only
// tiles that can reach the back buffer are copied).
template <typename TDraw>
void DrawImage(const TDraw& draw, const TWidgetLook& look) {
  if (!look.Source) return;
  const TBitmap& source = *look.Source;
  if (look.Kind == TWidgetKind::Scrollbar) {
    ForEachScrollbarPart(look.X, look.Width, look.Value, source.Width, draw.Dst.Width,
                         [&](int64_t dx, int64_t sx, int64_t width) {
                           draw(source, dx, look.Y, sx, 0, width, look.Height);
                         });
  } else {
    draw(source, look.X, look.Y, int64_t{look.Frame} * look.Width, 0, look.Width, look.Height);
  }
}

// A checkbox's mark, one free pixel right of the box.
template <typename TDraw>
void DrawMark(const TDraw& draw, const TMenus& menu, const TWidgetLook& look) {
  if (look.Kind != TWidgetKind::Checkbox || !look.Source) return;
  const TBitmap* mark = (look.Checked ? menu.CheckOn : menu.CheckOff).get();
  if (mark) draw(*mark, int64_t{look.X} + look.Width + 1, look.Y, 0, 0, mark->Width, mark->Height);
}

template <typename TDraw>
void DrawWidget(const TDraw& draw, const TMenus& menu, const TWidgetLook& look) {
  DrawImage(draw, look);
  DrawMark(draw, menu, look);
}

bool HasAlpha(const TBitmap* b) { return b && b->Alpha; }

// Whether drawing the widget may blend: its image or a checkbox mark has
// alpha.
bool MayBlend(const TMenus& menu, const TWidgetLook& look) {
  return HasAlpha(look.Source) ||
         (look.Kind == TWidgetKind::Checkbox && look.Source &&
          (HasAlpha(menu.CheckOn.get()) || HasAlpha(menu.CheckOff.get())));
}

// The parts of the buffer a widget's opaque images will cover whole, so
// that nothing need be drawn beneath them: the frame a button, checkbox or
// picture copies from a strip without alpha, and a checkbox's mark without
// alpha. A scrollbar's parts may leave gaps, so it covers nothing.
template <typename TUse>
void ForEachCover(const TMenus& menu, const TDrawnWidget& d, const TUse& use) {
  const TWidgetLook& look = d.Look;
  if (!look.Source || look.Kind == TWidgetKind::Scrollbar) return;
  if (!look.Source->Alpha) use(d.Extent);
  const TBitmap* mark = (look.Checked ? menu.CheckOn : menu.CheckOff).get();
  if (look.Kind == TWidgetKind::Checkbox && mark && !mark->Alpha) use(d.MarkExtent);
}

// Covers met by the background's drawing, kept here so that a frame
// allocates nothing. Past this many (more widgets than a screen holds side
// by side), the background is drawn beneath the rest too.
constexpr size_t kMaxCovers = 1024;
std::array<TPixelRect, kMaxCovers> gCovers;
std::array<TPixelRect, kMaxCovers> gActive;

// Draws the background inside `clip` (one with alpha blended over black),
// except beneath the widgets' covers. It goes down in bands over which the
// covers in effect stay the same, and fills the gaps between them.
void DrawBackground(TBitmap& dst, const TMenus& menu, const TBitmap& background,
                    const TPixelRect& clip) {
  const TPixelRect r =
      Cut(Reach(dst, background, 0, 0, 0, 0, background.Width, background.Height), clip);
  if (r.Empty()) return;
  size_t count = 0;
  for (const TMenuWidget& w : menu.Widgets) {
    ForEachCover(menu, w.Drawn, [&](const TPixelRect& cover) {
      const TPixelRect c = Cut(cover, r);
      if (!c.Empty() && count < kMaxCovers) gCovers[count++] = c;
    });
  }
  std::sort(gCovers.begin(), gCovers.begin() + static_cast<std::ptrdiff_t>(count),
            [](const TPixelRect& a, const TPixelRect& b) { return a.Y < b.Y; });
  const auto paint = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x0 >= x1) return;
    const TPixelRect part{x0, y0, x1 - x0, y1 - y0};
    if (background.Alpha) Fill(dst, part, 0);
    TBlit{dst, part}(background, 0, 0, 0, 0, background.Width, background.Height);
  };
  // The covers in effect, in order of their left edges.
  size_t active = 0, next = 0;
  for (int32_t top = r.Y; top < r.Y + r.H;) {
    size_t kept = 0;
    for (size_t i = 0; i < active; ++i) {
      if (gActive[i].Y + gActive[i].H > top) gActive[kept++] = gActive[i];
    }
    active = kept;
    for (; next < count && gCovers[next].Y <= top; ++next) {
      size_t at = active++;
      for (; at > 0 && gActive[at - 1].X > gCovers[next].X; --at) gActive[at] = gActive[at - 1];
      gActive[at] = gCovers[next];
    }
    int32_t bottom = next < count ? gCovers[next].Y : r.Y + r.H;
    for (size_t i = 0; i < active; ++i) bottom = std::min(bottom, gActive[i].Y + gActive[i].H);
    int32_t x = r.X;
    for (size_t i = 0; i < active; ++i) {
      paint(x, top, gActive[i].X, bottom);
      x = std::max(x, gActive[i].X + gActive[i].W);
    }
    paint(x, top, r.X + r.W, bottom);
    top = bottom;
  }
}

// Composes, inside `clip`, what a full composition of the menu draws there:
// the background, the clearing beneath blended images, then every widget in
// index order.
void Redraw(TBitmap& dst, const TMenus& menu, const TPixelRect& clip) {
  const TBitmap* background = menu.Background.get();
  if (background) DrawBackground(dst, menu, *background, clip);
  const auto reaches = [&](const TDrawnWidget& d) {
    return Meet(d.Extent, clip) || Meet(d.MarkExtent, clip);
  };
  const TClearBeneathBlend clear{dst, clip, background ? background->Width : 0,
                                 background ? background->Height : 0};
  for (const TMenuWidget& w : menu.Widgets) {
    if (reaches(w.Drawn) && MayBlend(menu, w.Drawn.Look)) DrawWidget(clear, menu, w.Drawn.Look);
  }
  const TBlit draw{dst, clip};
  for (const TMenuWidget& w : menu.Widgets) {
    if (reaches(w.Drawn)) DrawWidget(draw, menu, w.Drawn.Look);
  }
}

TPixelRect ImageExtent(const TBitmap& dst, const TWidgetLook& look) {
  TPixelRect out;
  DrawImage(TExtent{dst, out}, look);
  return out;
}

TPixelRect MarkExtent(const TBitmap& dst, const TMenus& menu, const TWidgetLook& look) {
  TPixelRect out;
  DrawMark(TExtent{dst, out}, menu, look);
  return out;
}

TPixelRect ThumbExtent(const TBitmap& dst, const TWidgetLook& look) {
  return Reach(dst, *look.Source, ScrollbarThumbX(look.X, look.Width, look.Value), look.Y,
               kScrollbarThumbSource, 0, kScrollbarThumbWidth, look.Height);
}

// The smallest rectangle inside `r`, the part of the buffer both frames
// cover, that holds every pixel where frame `was` of its strip differs from
// frame `is` of its own; empty when none does.
TPixelRect FrameDifferences(const TWidgetLook& was, const TWidgetLook& is, const TPixelRect& r) {
  const int64_t wasX = int64_t{was.Frame} * was.Width + (r.X - was.X);
  const int64_t isX = int64_t{is.Frame} * is.Width + (r.X - is.X);
  int32_t left = r.W, right = 0, top = -1, bottom = -1;
  for (int32_t y = r.Y; y < r.Y + r.H; ++y) {
    const uint32_t* a = was.Source->Row(y - was.Y) + wasX;
    const uint32_t* b = is.Source->Row(y - is.Y) + isX;
    if (std::memcmp(a, b, static_cast<size_t>(r.W) * sizeof(uint32_t)) == 0) continue;
    int32_t first = 0;
    while (a[first] == b[first]) ++first;
    int32_t last = r.W - 1;
    while (a[last] == b[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last + 1);
    if (top < 0) top = y;
    bottom = y + 1;
  }
  gWork.Compared += Area(r);
  if (top < 0) return {};
  return {r.X + left, top, right - left, bottom - top};
}

// Whether the pixels of the frame a widget was drawn with can be set beside
// those of its new frame: both lie on the same part of the buffer, with the
// same kind of drawing, and the old strip is still one of the widget's own
// (so alive and unchanged).
bool FramesComparable(const TMenuWidget& w, const TDrawnWidget& was, const TDrawnWidget& is) {
  return is.Look.Kind != TWidgetKind::Scrollbar && was.Extent == is.Extent &&
         (was.Look.Source == w.Normal.get() || was.Look.Source == w.Hover.get()) &&
         was.Look.Source->Alpha == is.Look.Source->Alpha;
}

// Adds to `parts` where the widget's drawing changed from `was` to its
// present look, as far as its look can tell, and within an image shown in
// another frame or strip, as far as the two frames' pixels tell.
void AddChanges(const TBitmap& dst, const TMenuWidget& w, const TDrawnWidget& was, TDamage& parts) {
  const TDrawnWidget& is = w.Drawn;
  const TWidgetLook& a = was.Look;
  const TWidgetLook& b = is.Look;
  const auto add = [&](const TPixelRect& r) { parts.Add(r, dst.Width, dst.Height); };
  const bool samePlace = a.Kind == b.Kind && a.Source && b.Source && a.X == b.X && a.Y == b.Y &&
                         a.Width == b.Width && a.Height == b.Height;
  if (!samePlace) {
    add(was.Extent);
    add(was.MarkExtent);
    add(is.Extent);
    add(is.MarkExtent);
    return;
  }
  if (a.Checked != b.Checked) {
    add(was.MarkExtent);
    add(is.MarkExtent);
  }
  if (a.Source == b.Source && a.Frame == b.Frame && a.Value == b.Value) return;
  if (b.Kind == TWidgetKind::Scrollbar && a.Source == b.Source) {
    add(ThumbExtent(dst, a));
    add(ThumbExtent(dst, b));
  } else if (FramesComparable(w, was, is)) {
    add(FrameDifferences(a, b, is.Extent));
  } else {
    add(was.Extent);
    add(is.Extent);
  }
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

bool Compose(int32_t menuIndex, bool advance) {
  BackBuffer.Damage.Clear();
  gWork = {};
  if (RunState == kRunExit || !BackBuffer.Bitmap) return false;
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
  // The parts to draw again are the parts that changed, for the window to
  // send on.
  TDamage& parts = BackBuffer.Damage;
  // The animation of every widget moves on first; drawing one widget never
  // changes another's state, so this order draws what the interleaved one
  // would.
  for (TMenuWidget& w : menu.Widgets) {
    const TWidgetLook look = LookOf(w, Animate(w, advance));
    if (!whole && look == w.Drawn.Look) continue;
    const TDrawnWidget was = w.Drawn;
    w.Drawn = {look, ImageExtent(dst, look), MarkExtent(dst, menu, look)};
    if (!whole) AddChanges(dst, w, was, parts);
  }
  gDrawn.valid = true;
  gDrawn.widgets = menu.Widgets.size();
  gDrawn.generation = BackBuffer.Generation;
  gDrawn.menusGeneration = MenusGeneration;
  gDrawn.menu = menuIndex;
  gDrawn.background = menu.Background.get();
  gDrawn.checkOn = menu.CheckOn.get();
  gDrawn.checkOff = menu.CheckOff.get();

  if (whole) parts.All(dst.Width, dst.Height);
  // The parts never overlap, so no pixel is drawn twice.
  for (const TPixelRect& r : parts) Redraw(dst, menu, r);
  return !parts.Empty();
}

}  // namespace

void ForgetRenderedFrame() { gDrawn.valid = false; }

const TRenderWork& LastRenderWork() { return gWork; }

void ResetRendererState() {
  gDrawn = TDrawnFrame{};
  gWork = TRenderWork{};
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
         "menu.Drawn.CheckOff=" + set(gDrawn.checkOff) + "\n" +
         "menu.RenderWork.Written=" + std::to_string(gWork.Written) + "\n" +
         "menu.RenderWork.Compared=" + std::to_string(gWork.Compared) + "\n";
}

bool RenderMenu() { return Compose(CurrentMenu, true); }

bool AdvanceFrame() {
  const bool changed = RenderMenu();
  if (++FrameCount == kFrameCountWrap) FrameCount = 0;
  return changed;
}

bool DrawMenu(int32_t menuIndex) { return Compose(menuIndex, false); }
