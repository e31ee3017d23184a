// The per-tick menu renderer. Every source bitmap is built here with a pixel
// pattern that names the bitmap and the source column and row, so a pixel in
// the back buffer tells which bitmap, which frame and which offset was copied.
// Each test states the copies it expects, paints them into a copy of the back
// buffer with a plain per-pixel loop, and compares the whole buffer: pixels
// that should stay untouched are checked along with the drawn ones. Images
// with alpha are blended by the same loop in floating point.
#include "menu/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "back_buffer/back_buffer.h"
#include "engine/engine.h"
#include "menu/model.h"
#include "support/allocation_counter.h"
#include "support/reference_copy.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Back-buffer pixels that nothing has drawn; no pattern pixel has this value.
constexpr uint32_t kPaper = 0xFFFFFF;

// Pixel (x, y) of the bitmap marked `mark`: x < 4096, y < 256, mark < 16.
constexpr uint32_t Pat(uint32_t mark, int x, int y) {
  return (mark << 20) | (static_cast<uint32_t>(x) << 8) | static_cast<uint32_t>(y);
}

TBitmapPtr Sheet(uint32_t mark, int width, int height) {
  auto b = std::make_shared<TBitmap>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b->Row(y)[x] = Pat(mark, x, y);
  return b;
}

// A strip of `frames` frames, each w x h.
TBitmapPtr Strip(uint32_t mark, int frames, int w, int h) { return Sheet(mark, frames * w, h); }

// The same pixels with alpha: every fourth column transparent, the next
// opaque, the others partly covering.
TBitmapPtr WithAlpha(const TBitmapPtr& sheet) {
  auto b = std::make_shared<TBitmap>(*sheet);
  b->Alpha = true;
  for (int y = 0; y < b->Height; ++y)
    for (int x = 0; x < b->Width; ++x) {
      const uint32_t a = x % 4 == 0 ? 0 : x % 4 == 1 ? 255 : (x * 37 + y * 11 + 5) & 0xFF;
      b->Row(y)[x] |= a << 24;
    }
  return b;
}

TMenuWidget Widget(const std::string& kind, int32_t x, int32_t y, int32_t w, int32_t h,
                   TBitmapPtr normal, TBitmapPtr hover = nullptr) {
  TMenuWidget wd;
  wd.Kind = KindOf(kind);
  wd.X = x;
  wd.Y = y;
  wd.Width = w;
  wd.Height = h;
  wd.Normal = std::move(normal);
  wd.Hover = std::move(hover);
  wd.FrameDelay = 1;
  return wd;
}

class RenderMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeMenus();
    UseBackBuffer(64, 32);
    FrameCount = 0;
    RunState = kRunMenu;
    CurrentMenu = 0;
  }
  void TearDown() override {
    FreeMenus();
    FreeBackBuffer();
    FrameCount = 0;
    RunState = kRunEntryWaiting;
    CurrentMenu = 0;
  }

  static void UseBackBuffer(int32_t w, int32_t h) {
    CreateBackBuffer(w, h);
    for (uint32_t& p : BackBuffer.Bitmap->Pixels) p = kPaper;
  }
  static TBitmap& Buffer() { return *BackBuffer.Bitmap; }
  // Room is reserved so that references handed out by Menu and Add stay
  // valid while a test adds more.
  static TMenus& Menu(size_t i = 0) {
    if (Menus.capacity() < 4) Menus.reserve(4);
    if (Menus.size() <= i) Menus.resize(i + 1);
    if (Menus[i].Widgets.capacity() < 16) Menus[i].Widgets.reserve(16);
    return Menus[i];
  }
  static TMenuWidget& Add(TMenuWidget w, size_t menu = 0) {
    Menu(menu).Widgets.push_back(std::move(w));
    return Menu(menu).Widgets.back();
  }
};

TEST_F(RenderMenuTest, ExitRequestedDrawsNothingAndMovesNoFrame) {
  Menu().Background = Sheet(1, 64, 32);
  TMenuWidget& w = Add(Widget("button", 2, 2, 4, 4, Strip(2, 3, 4, 4)));
  w.Frame = 1;
  w.FrameDelay = 0;
  RunState = kRunExit;
  const TBitmap before = Buffer();

  RenderMenu();

  EXPECT_EQ(Diff(before, Buffer()), "");
  EXPECT_EQ(w.Frame, 1);
  EXPECT_EQ(w.FrameDelay, 0);
}

struct TBackgroundCase {
  const char* Name;
  int Width, Height;
};
void PrintTo(const TBackgroundCase& c, std::ostream* os) { *os << c.Name; }

class RenderBackgroundTest : public RenderMenuTest,
                             public ::testing::WithParamInterface<TBackgroundCase> {};

// The background goes to the origin over what the previous menu left; nothing
// clears the buffer first, and a larger background is cut to the buffer.
TEST_P(RenderBackgroundTest, CopiedToOriginOverThePreviousFrame) {
  const TBackgroundCase& c = GetParam();
  Menu(0).Background = Sheet(1, 100, 50);
  Menu(1).Background = Sheet(2, c.Width, c.Height);
  RenderMenu();
  TBitmap want = Buffer();
  EXPECT_EQ(want.At(63, 31), Pat(1, 63, 31));

  CurrentMenu = 1;
  RenderMenu();

  ReferenceCopy(want, 0, 0, *Menu(1).Background, 0, 0, c.Width, c.Height);
  EXPECT_EQ(Diff(want, Buffer()), "");
  if (c.Width > 0) {
    EXPECT_EQ(Buffer().At(0, 0), Pat(2, 0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderBackgroundTest,
                         ::testing::Values(TBackgroundCase{"Smaller", 20, 10},
                                           TBackgroundCase{"NarrowTall", 5, 40},
                                           TBackgroundCase{"Exact", 64, 32},
                                           TBackgroundCase{"Larger", 90, 45},
                                           TBackgroundCase{"Empty", 0, 0}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(RenderMenuTest, MenuWithoutWidgetsDrawsOnlyItsBackground) {
  Menu().Background = Sheet(1, 30, 20);
  TBitmap want = Buffer();
  ReferenceCopy(want, 0, 0, *Menu().Background, 0, 0, 30, 20);

  RenderMenu();

  EXPECT_EQ(Diff(want, Buffer()), "");
}

TEST_F(RenderMenuTest, OnlyTheCurrentMenuAnimates) {
  TMenuWidget& other = Add(Widget("button", 0, 0, 4, 4, Strip(1, 3, 4, 4)), 0);
  TMenuWidget& shown = Add(Widget("button", 0, 0, 4, 4, Strip(2, 3, 4, 4)), 1);
  other.FrameDelay = 0;
  CurrentMenu = 1;

  RenderMenu();

  EXPECT_EQ(other.Frame, 0);
  EXPECT_EQ(other.FrameDelay, 0);
  EXPECT_EQ(shown.Frame, 1);
}

struct TAnimationCase {
  const char* Name;
  const char* Kind;
  int Frames;
  uint8_t Delay;
  std::vector<int32_t> Counts;  // FrameCount of each tick
  std::vector<int> Drawn;       // frame drawn in each tick
};
void PrintTo(const TAnimationCase& c, std::ostream* os) { *os << c.Name; }

class RenderAnimationTest : public RenderMenuTest,
                            public ::testing::WithParamInterface<TAnimationCase> {};

TEST_P(RenderAnimationTest, DrawsTheFramesInOrder) {
  const TAnimationCase& c = GetParam();
  ASSERT_EQ(c.Counts.size(), c.Drawn.size());
  TBitmapPtr strip = Strip(1, c.Frames, 6, 5);
  TMenuWidget& w = Add(Widget(c.Kind, 10, 7, 6, 5, strip));
  w.FrameDelay = c.Delay;
  TBitmap want = Buffer();

  for (size_t tick = 0; tick < c.Counts.size(); ++tick) {
    SCOPED_TRACE(testing::Message() << "tick " << tick << ", FrameCount " << c.Counts[tick]);
    FrameCount = c.Counts[tick];
    RenderMenu();
    EXPECT_EQ(w.Frame, c.Drawn[tick]);
    ReferenceCopy(want, 10, 7, *strip, c.Drawn[tick] * 6, 0, 6, 5);
    EXPECT_EQ(Diff(want, Buffer()), "");
    EXPECT_EQ(w.FrameDelay, c.Delay == 0 ? 1 : c.Delay);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderAnimationTest,
    ::testing::Values(
        TAnimationCase{"ThreeFramesDelay1", "button", 3, 1, {0, 1, 2, 3, 4, 5}, {1, 2, 0, 1, 2, 0}},
        TAnimationCase{"OneFrame", "button", 1, 1, {0, 1, 2}, {0, 0, 0}},
        TAnimationCase{"Delay4",
                       "button",
                       3,
                       4,
                       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                       {1, 1, 1, 1, 2, 2, 2, 2, 0, 0}},
        TAnimationCase{"Delay0ActsAs1", "button", 3, 0, {5, 6, 7}, {1, 2, 0}},
        TAnimationCase{"Delay3AcrossCounterWrap", "button", 3, 3, {31998, 31999, 0}, {1, 1, 2}},
        TAnimationCase{"Picture", "picture", 3, 1, {0, 1, 2}, {1, 2, 0}}),
    [](const auto& p) { return std::string(p.param.Name); });

struct THoverCase {
  const char* Name;
  const char* Kind;
  int NormalFrames, HoverFrames;
  bool Hovered;
  double Frame;
  uint8_t Delay;
  int32_t Count;
  int WantFrame;
  bool FromHover;  // which strip the drawn pixels come from
};
void PrintTo(const THoverCase& c, std::ostream* os) { *os << c.Name; }

class RenderHoverTest : public RenderMenuTest,
                        public ::testing::WithParamInterface<THoverCase> {};

TEST_P(RenderHoverTest, UsesTheStripInUse) {
  const THoverCase& c = GetParam();
  TMenuWidget& w = Add(Widget(c.Kind, 20, 9, 5, 4, Strip(1, c.NormalFrames, 5, 4),
                              Strip(2, c.HoverFrames, 5, 4)));
  Menu().CheckOn = Menu().CheckOff = Sheet(3, 2, 2);
  w.Hovered = c.Hovered;
  w.Frame = c.Frame;
  w.FrameDelay = c.Delay;
  FrameCount = c.Count;
  TBitmap want = Buffer();

  RenderMenu();

  EXPECT_EQ(w.Frame, c.WantFrame);
  ReferenceCopy(want, 20, 9, c.FromHover ? *w.Hover : *w.Normal, c.WantFrame * 5, 0, 5, 4);
  if (w.Kind == TWidgetKind::Checkbox) ReferenceCopy(want, 26, 9, *Menu().CheckOn, 0, 0, 2, 2);
  EXPECT_EQ(Diff(want, Buffer()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderHoverTest,
    ::testing::Values(
        THoverCase{"HoveredButton", "button", 4, 2, true, 0, 1, 0, 1, true},
        THoverCase{"PlainButton", "button", 4, 2, false, 0, 1, 0, 1, false},
        // Frame 3 advances to 4, past the two-frame Hover strip: back to 0.
        THoverCase{"HoverShorterRestarts", "button", 4, 2, true, 3, 1, 0, 0, true},
        // Without an advance the wrap test still runs.
        THoverCase{"HoverShorterWithoutAdvance", "button", 4, 2, true, 3, 2, 1, 0, true},
        THoverCase{"NormalKeepsLastFrame", "button", 4, 2, false, 3, 2, 1, 3, false},
        THoverCase{"HoveredCheckbox", "checkbox", 2, 3, true, 1, 1, 0, 2, true},
        THoverCase{"HoveredPictureDrawsNormal", "picture", 3, 3, true, 0, 1, 0, 1, false},
        // The frame count comes from Hover, so Frame passes the end of Normal
        // and its copy reads nothing.
        THoverCase{"HoveredPicturePastNormal", "picture", 2, 4, true, 2, 1, 0, 3, false}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(RenderMenuTest, PictureIsDrawnOnlyWhileItsTagIsZero) {
  for (const int tag : {0, 1, 255}) {
    SCOPED_TRACE(testing::Message() << "Tag " << tag);
    FreeMenus();
    UseBackBuffer(64, 32);
    TMenuWidget& w = Add(Widget("picture", 3, 4, 5, 6, Strip(1, 3, 5, 6)));
    w.Tag = static_cast<uint8_t>(tag);
    TBitmap want = Buffer();
    if (tag == 0) ReferenceCopy(want, 3, 4, *w.Normal, 5, 0, 5, 6);

    RenderMenu();

    EXPECT_EQ(w.Frame, 1);
    EXPECT_EQ(Diff(want, Buffer()), "");
  }
}

TEST_F(RenderMenuTest, CheckboxMarkFollowsTheBoxAfterOneFreePixel) {
  UseBackBuffer(160, 80);
  Menu().CheckOn = Sheet(3, 6, 4);
  Menu().CheckOff = Sheet(4, 7, 3);
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "checked" : "unchecked");
    Menu().Widgets.clear();
    UseBackBuffer(160, 80);
    TMenuWidget& w = Add(Widget("checkbox", 100, 50, 20, 8, Strip(1, 1, 20, 8)));
    w.Checked = checked;
    const TBitmap& mark = checked ? *Menu().CheckOn : *Menu().CheckOff;
    TBitmap want = Buffer();
    ReferenceCopy(want, 100, 50, *w.Normal, 0, 0, 20, 8);
    ReferenceCopy(want, 121, 50, mark, 0, 0, mark.Width, mark.Height);

    RenderMenu();

    EXPECT_EQ(Diff(want, Buffer()), "");
    EXPECT_EQ(Buffer().At(119, 50), Pat(1, 19, 0));
    EXPECT_EQ(Buffer().At(120, 50), kPaper);
    EXPECT_EQ(Buffer().At(121, 50), Pat(checked ? 3 : 4, 0, 0));
  }
}

// A scrollbar sheet: caps at 0 and 15, thumb at 30, track tile from 40.
struct TScrollCase {
  const char* Name;
  int SheetWidth;
  int32_t Width;
  uint8_t Tag;
  std::vector<int> Tiles;  // left edges of the track tiles, relative to X
  int RightCap;            // relative to X
  int Thumb;               // relative to X
  bool Hovered = false;
};
void PrintTo(const TScrollCase& c, std::ostream* os) { *os << c.Name; }

std::vector<int> Every(int from, int step, int count) {
  std::vector<int> out;
  for (int k = 0; k < count; ++k) out.push_back(from + k * step);
  return out;
}

class RenderScrollbarTest : public RenderMenuTest,
                            public ::testing::WithParamInterface<TScrollCase> {};

TEST_P(RenderScrollbarTest, BuildsTrackCapsAndThumb) {
  const TScrollCase& c = GetParam();
  UseBackBuffer(256, 12);
  constexpr int kX = 20, kY = 2, kH = 8;
  TMenuWidget& w = Add(
      Widget("scrollbar", kX, kY, c.Width, kH, Sheet(1, c.SheetWidth, kH), Sheet(2, c.SheetWidth, kH)));
  w.Tag = c.Tag;
  w.Hovered = c.Hovered;
  const TBitmap& sheet = c.Hovered ? *w.Hover : *w.Normal;
  TBitmap want = Buffer();
  for (const int tile : c.Tiles) ReferenceCopy(want, kX + tile, kY, sheet, 40, 0, c.SheetWidth - 40, kH);
  ReferenceCopy(want, kX, kY, sheet, 0, 0, 15, kH);
  ReferenceCopy(want, kX + c.RightCap, kY, sheet, 15, 0, 15, kH);
  ReferenceCopy(want, kX + c.Thumb, kY, sheet, 30, 0, 10, kH);

  RenderMenu();

  EXPECT_EQ(Diff(want, Buffer()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderScrollbarTest,
    ::testing::Values(
        // t = 20, q = 8; 160 / 255 * 128 = 80.3.
        TScrollCase{"Width200Tag128", 60, 200, 128, Every(15, 20, 9), 185, 95},
        // Nine tiles again; the last covers X+175..X+194, past the widget.
        TScrollCase{"Width190Tag0", 60, 190, 0, Every(15, 20, 9), 175, 15},
        TScrollCase{"Width200Tag255", 60, 200, 255, Every(15, 20, 9), 185, 175},
        TScrollCase{"HoveredUsesHover", 60, 200, 128, Every(15, 20, 9), 185, 95, true},
        // 60 / 255 * 3 = 0.7 rounds up, not down.
        TScrollCase{"ThumbRoundsToNearest", 60, 100, 3, Every(15, 20, 4), 85, 16},
        // q = (30 - 30) div 30 = 0: one tile, showing right of the cap.
        TScrollCase{"Width30OneTile", 70, 30, 0, {15}, 15, 15},
        // q = (29 - 30) div 30 truncates to 0: still one tile.
        TScrollCase{"Width29OneTile", 70, 29, 0, {15}, 14, 15},
        // q = (20 - 30) div 10 = -1: no track; a tile would show at X+20.
        TScrollCase{"Width20NoTrack", 50, 20, 255, {}, 5, -5},
        // A sheet with no tile (t = 0) or narrower than 40: caps and thumb only,
        // each clipped to the sheet.
        TScrollCase{"SheetWithoutTile", 40, 100, 255, {}, 85, 75},
        TScrollCase{"SheetNarrowerThan40", 20, 100, 0, {}, 85, 15}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(RenderMenuTest, ScrollbarTrackRunsPastTheWidgetEdge) {
  UseBackBuffer(256, 12);
  Add(Widget("scrollbar", 20, 2, 190, 8, Sheet(1, 60, 8)));

  RenderMenu();

  // X+175 is covered by the right cap; X+190..X+194 are the last tile's.
  EXPECT_EQ(Buffer().At(20 + 175, 2), Pat(1, 15, 0));
  EXPECT_EQ(Buffer().At(20 + 190, 2), Pat(1, 55, 0));
  EXPECT_EQ(Buffer().At(20 + 194, 9), Pat(1, 59, 7));
  EXPECT_EQ(Buffer().At(20 + 195, 2), kPaper);
  EXPECT_EQ(Buffer().At(20 + 194, 10), kPaper);
}

TEST_F(RenderMenuTest, HigherIndexIsDrawnOnTop) {
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "in order");
    FreeMenus();
    UseBackBuffer(64, 32);
    TMenuWidget a = Widget("button", 5, 5, 10, 6, Strip(1, 1, 10, 6));
    TMenuWidget b = Widget("picture", 10, 8, 10, 6, Strip(2, 1, 10, 6));
    Add(swapped ? b : a);
    Add(swapped ? a : b);

    RenderMenu();

    EXPECT_EQ(Buffer().At(12, 9), Pat(swapped ? 1 : 2, swapped ? 7 : 2, swapped ? 4 : 1));
    TBitmap want(64, 32, kPaper);
    for (const TMenuWidget& w : Menu().Widgets) ReferenceCopy(want, w.X, w.Y, *w.Normal, 0, 0, 10, 6);
    EXPECT_EQ(Diff(want, Buffer()), "");
  }
}

TEST_F(RenderMenuTest, UnknownKindsAreNotDrawnButAnimate) {
  for (const char* kind : {"Button", "button ", "CHECKBOX", "Picture", "scrollbar ", ""}) {
    SCOPED_TRACE(testing::Message() << "kind '" << kind << "'");
    FreeMenus();
    UseBackBuffer(64, 32);
    TMenuWidget& w = Add(Widget(kind, 2, 2, 4, 4, Strip(1, 3, 4, 4)));
    Menu().CheckOn = Menu().CheckOff = Sheet(2, 3, 3);
    w.Frame = 1;
    const TBitmap before = Buffer();

    RenderMenu();
    EXPECT_EQ(w.Frame, 2);
    RenderMenu();
    EXPECT_EQ(w.Frame, 0);

    EXPECT_EQ(Diff(before, Buffer()), "");
  }
}

// Data the renderer's arithmetic cannot handle: the affected drawing is
// skipped, the rest of the widget and the widgets after it are drawn.
struct TOddCase {
  const char* Name;
  TMenuWidget Odd;
  bool WithMarks;
  bool OddBoxDrawn;  // frame 0 of Normal at (X, Y), clipped to the strip
};
void PrintTo(const TOddCase& c, std::ostream* os) { *os << c.Name; }

class RenderOddDataTest : public RenderMenuTest,
                          public ::testing::WithParamInterface<TOddCase> {};

TEST_P(RenderOddDataTest, SkipsOnlyWhatCannotBeDrawn) {
  const TOddCase& c = GetParam();
  Menu().Background = Sheet(5, 64, 3);
  if (c.WithMarks) Menu().CheckOn = Menu().CheckOff = Sheet(6, 3, 3);
  TMenuWidget& odd = Add(c.Odd);
  odd.FrameDelay = 0;
  TMenuWidget& next = Add(Widget("button", 40, 20, 6, 6, Strip(7, 2, 6, 6)));
  TBitmap want = Buffer();
  ReferenceCopy(want, 0, 0, *Menu().Background, 0, 0, 64, 3);
  if (c.OddBoxDrawn) ReferenceCopy(want, odd.X, odd.Y, *odd.Normal, 0, 0, odd.Width, odd.Height);
  ReferenceCopy(want, 40, 20, *next.Normal, 6, 0, 6, 6);

  RenderMenu();

  EXPECT_EQ(Diff(want, Buffer()), "");
  EXPECT_EQ(odd.FrameDelay, 1);
  EXPECT_EQ(next.Frame, 1);
}

TMenuWidget Hovered(TMenuWidget w) {
  w.Hovered = true;
  return w;
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderOddDataTest,
    ::testing::Values(
        TOddCase{"ButtonWidth0", Widget("button", 5, 5, 0, 4, Strip(1, 3, 4, 4)), false, false},
        TOddCase{"ScrollbarWidth0", Widget("scrollbar", 5, 5, 0, 4, Sheet(1, 60, 4)), false,
                 false},
        TOddCase{"CheckboxWithoutMarks", Widget("checkbox", 5, 5, 4, 4, Strip(1, 1, 4, 4)), false,
                 true},
        TOddCase{"NullNormal", Widget("button", 5, 5, 4, 4, nullptr), false, false},
        TOddCase{"NullHoverWhileHovered",
                 Hovered(Widget("button", 5, 5, 4, 4, Strip(1, 1, 4, 4), nullptr)), false, false},
        TOddCase{"NullScrollbarSheet", Widget("scrollbar", 5, 5, 100, 4, nullptr), false, false},
        TOddCase{"NullCheckbox", Widget("checkbox", 5, 5, 4, 4, nullptr), true, false},
        // Rows below the strip are not read: only its 3 rows are copied.
        TOddCase{"TallerThanStrip", Widget("button", 5, 5, 4, 9, Strip(1, 1, 4, 3)), false, true},
        TOddCase{"NegativeWidth", Widget("button", 5, 5, -4, 4, Strip(1, 2, 4, 4)), false, false},
        TOddCase{"NegativeHeight", Widget("button", 5, 5, 4, -4, Strip(1, 2, 4, 4)), false,
                 false}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(RenderMenuTest, CheckboxWithOnlyOneMarkDrawsThatOne) {
  Menu().CheckOn = Sheet(6, 3, 3);
  TMenuWidget& off = Add(Widget("checkbox", 2, 2, 4, 4, Strip(1, 1, 4, 4)));
  TMenuWidget& on = Add(Widget("checkbox", 2, 10, 4, 4, Strip(2, 1, 4, 4)));
  on.Checked = true;
  TBitmap want = Buffer();
  ReferenceCopy(want, 2, 2, *off.Normal, 0, 0, 4, 4);
  ReferenceCopy(want, 2, 10, *on.Normal, 0, 0, 4, 4);
  ReferenceCopy(want, 7, 10, *Menu().CheckOn, 0, 0, 3, 3);

  RenderMenu();

  EXPECT_EQ(Diff(want, Buffer()), "");
}

TEST_F(RenderMenuTest, NullBackgroundLeavesTheBufferAndDrawsWidgets) {
  TMenuWidget& w = Add(Widget("button", 1, 1, 4, 4, Strip(1, 1, 4, 4)));
  TBitmap want = Buffer();
  ReferenceCopy(want, 1, 1, *w.Normal, 0, 0, 4, 4);

  RenderMenu();

  EXPECT_EQ(Diff(want, Buffer()), "");
}

// One copy expected in the back buffer, with the source named by role.
enum class TSource { Normal, CheckOn };
struct TCopy {
  TSource From;
  int64_t Dx, Dy, Sx, Sy, W, H;
};

struct TEdgeCase {
  const char* Name;
  TMenuWidget W;
  bool Checked;
  std::vector<TCopy> Copies;
};
void PrintTo(const TEdgeCase& c, std::ostream* os) { *os << c.Name; }

class RenderEdgeTest : public RenderMenuTest, public ::testing::WithParamInterface<TEdgeCase> {};

// Widgets reaching past the buffer, or placed with extreme numbers, draw
// only what falls inside and touch nothing else.
TEST_P(RenderEdgeTest, DrawsOnlyTheVisiblePart) {
  const TEdgeCase& c = GetParam();
  const TBitmapPtr mark = Sheet(6, 7, 3);
  Menu().CheckOn = Menu().CheckOff = mark;
  TMenuWidget& w = Add(c.W);
  w.Checked = c.Checked;
  TBitmap want = Buffer();
  for (const TCopy& k : c.Copies) {
    const TBitmap& src = k.From == TSource::CheckOn ? *mark : *w.Normal;
    ReferenceCopy(want, k.Dx, k.Dy, src, k.Sx, k.Sy, k.W, k.H);
  }

  RenderMenu();

  EXPECT_EQ(Diff(want, Buffer()), "");
}

// The same with images that have alpha. Without a background, what lies
// beneath every blended rectangle is black: the clearing reaches exactly
// where the blend does.
TEST_P(RenderEdgeTest, BlendsOnlyTheVisiblePartOverBlack) {
  const TEdgeCase& c = GetParam();
  const TBitmapPtr mark = WithAlpha(Sheet(6, 7, 3));
  Menu().CheckOn = Menu().CheckOff = mark;
  TMenuWidget& w = Add(c.W);
  w.Normal = WithAlpha(w.Normal);
  w.Checked = c.Checked;
  TBitmap want = Buffer();
  for (const TCopy& k : c.Copies) {
    const TBitmap& src = k.From == TSource::CheckOn ? *mark : *w.Normal;
    ReferenceCopy(want, k.Dx, k.Dy, TBitmap(src.Width, src.Height, 0), k.Sx, k.Sy, k.W, k.H);
  }
  for (const TCopy& k : c.Copies) {
    const TBitmap& src = k.From == TSource::CheckOn ? *mark : *w.Normal;
    ReferenceDraw(want, k.Dx, k.Dy, src, k.Sx, k.Sy, k.W, k.H);
  }

  RenderMenu();

  EXPECT_EQ(Diff(want, Buffer()), "");
}

constexpr TSource N = TSource::Normal, M = TSource::CheckOn;

INSTANTIATE_TEST_SUITE_P(
    Render, RenderEdgeTest,
    ::testing::Values(
        // Frame 0 advances to 1, so the second frame of each strip is drawn.
        TEdgeCase{"LeftEdge", Widget("button", -3, 4, 8, 6, Strip(1, 2, 8, 6)), false,
                  {{N, -3, 4, 8, 0, 8, 6}}},
        TEdgeCase{"RightEdge", Widget("button", 60, 4, 8, 6, Strip(1, 2, 8, 6)), false,
                  {{N, 60, 4, 8, 0, 8, 6}}},
        TEdgeCase{"TopLeftCorner", Widget("button", -7, -5, 8, 6, Strip(1, 2, 8, 6)), false,
                  {{N, -7, -5, 8, 0, 8, 6}}},
        TEdgeCase{"BottomEdge", Widget("picture", 10, 29, 8, 6, Strip(1, 2, 8, 6)), false,
                  {{N, 10, 29, 8, 0, 8, 6}}},
        TEdgeCase{"WhollyRight", Widget("button", 64, 4, 8, 6, Strip(1, 2, 8, 6)), false, {}},
        TEdgeCase{"WhollyLeft", Widget("button", -8, 4, 8, 6, Strip(1, 2, 8, 6)), false, {}},
        TEdgeCase{"WhollyBelow", Widget("button", 4, 32, 8, 6, Strip(1, 2, 8, 6)), false, {}},
        TEdgeCase{"MarkPastRightEdge", Widget("checkbox", 50, 4, 8, 6, Strip(1, 1, 8, 6)), true,
                  {{N, 50, 4, 0, 0, 8, 6}, {M, 59, 4, 0, 0, 7, 3}}},
        TEdgeCase{"ScrollbarFromTheLeft", Widget("scrollbar", -30, 4, 100, 6, Sheet(1, 60, 6)),
                  false,
                  {{N, -15, 4, 40, 0, 20, 6},
                   {N, 5, 4, 40, 0, 20, 6},
                   {N, 25, 4, 40, 0, 20, 6},
                   {N, 45, 4, 40, 0, 20, 6},
                   {N, -30, 4, 0, 0, 15, 6},
                   {N, 55, 4, 15, 0, 15, 6},
                   {N, -15, 4, 30, 0, 10, 6}}},
        TEdgeCase{"ScrollbarToTheRight", Widget("scrollbar", 40, 4, 100, 6, Sheet(1, 60, 6)),
                  false,
                  {{N, 55, 4, 40, 0, 20, 6}, {N, 40, 4, 0, 0, 15, 6}, {N, 55, 4, 30, 0, 10, 6}}},
        // Extreme numbers: nothing may overflow, and no loop may walk them.
        TEdgeCase{"ButtonNearIntMax", Widget("button", kMax - 5, 4, 8, 6, Strip(1, 2, 8, 6)),
                  false, {}},
        TEdgeCase{"ButtonAtIntMin", Widget("button", kMin, kMin, 8, 6, Strip(1, 2, 8, 6)), false,
                  {}},
        // One frame of width INT32_MAX: the strip holds none, Frame stays 0.
        TEdgeCase{"HugeButtonWidth", Widget("button", 60, 4, kMax, kMax, Strip(1, 1, 10, 6)),
                  false, {{N, 60, 4, 0, 0, 10, 6}}},
        // X + Width + 1 is beyond 32 bits; wrapped it would land at -5.
        TEdgeCase{"MarkBeyond32Bits", Widget("checkbox", kMax - 5, 4, kMax, 6, Strip(1, 1, 8, 6)),
                  true, {}},
        // The last visible tile starts on the buffer's last column.
        TEdgeCase{"ScrollbarWidthIntMax", Widget("scrollbar", 8, 4, kMax, 6, Sheet(1, 60, 6)),
                  false,
                  {{N, 23, 4, 40, 0, 20, 6},
                   {N, 43, 4, 40, 0, 20, 6},
                   {N, 63, 4, 40, 0, 20, 6},
                   {N, 8, 4, 0, 0, 15, 6},
                   {N, 23, 4, 30, 0, 10, 6}}},
        // The last of 35791394 tiles starts at -53 and shows its last 7 columns.
        TEdgeCase{"ScrollbarFromIntMin", Widget("scrollbar", kMin, 4, kMax, 6, Sheet(1, 100, 6)),
                  false, {{N, -53, 4, 40, 0, 60, 6}}},
        // One-pixel tiles, more than two billion of them; those at 0..32
        // show, then the right cap at 32.
        TEdgeCase{"ScrollbarOnePixelTiles",
                  Widget("scrollbar", -2147483600, 4, kMax, 6, Sheet(1, 41, 6)),
                  false,
                  [] {
                    std::vector<TCopy> copies;
                    for (int x = 0; x <= 32; ++x) copies.push_back({N, x, 4, 40, 0, 1, 6});
                    copies.push_back({N, 32, 4, 15, 0, 15, 6});
                    return copies;
                  }()},
        TEdgeCase{"ScrollbarNearIntMax", Widget("scrollbar", kMax - 5, 4, kMax, 6, Sheet(1, 60, 6)),
                  false, {}},
        // A negative width: no track, the left cap, the rest far off.
        TEdgeCase{"ScrollbarWidthIntMinTag255", [] {
                    TMenuWidget w = Widget("scrollbar", 10, 4, kMin, 6, Sheet(1, 60, 6));
                    w.Tag = 255;
                    return w;
                  }(),
                  false, {{N, 10, 4, 0, 0, 15, 6}}}),
    [](const auto& p) { return std::string(p.param.Name); });

// A widget with alpha lies over the background and the widgets drawn before
// it in the same frame.
TEST_F(RenderMenuTest, BlendedWidgetLiesOverWhatTheFrameDrewBeneathIt) {
  Menu().Background = Sheet(1, 64, 32);
  const TMenuWidget& button = Add(Widget("button", 4, 4, 8, 6, Strip(2, 1, 8, 6)));
  const TMenuWidget& glass = Add(Widget("picture", 8, 6, 10, 8, WithAlpha(Sheet(3, 10, 8))));
  TBitmap want = Buffer();
  ReferenceCopy(want, 0, 0, *Menu().Background, 0, 0, 64, 32);
  ReferenceCopy(want, 4, 4, *button.Normal, 0, 0, 8, 6);
  ReferenceDraw(want, 8, 6, *glass.Normal, 0, 0, 10, 8);

  RenderMenu();

  EXPECT_EQ(Diff(want, Buffer()), "");
}

// Where the frame draws nothing beneath a blended image, it lies over black,
// not over what the last frame left there; the rest of the buffer outside
// the background keeps the last frame's pixels as before. So composing the
// same state again gives the same pixels. A background with alpha lies over
// black too.
TEST_F(RenderMenuTest, WhereTheFrameDrawsNothingABlendedImageLiesOverBlack) {
  struct Case {
    const char* Name;
    TBitmapPtr Background;
  };
  const Case cases[] = {
      {"smaller background", Sheet(1, 40, 20)},
      {"smaller background with alpha", WithAlpha(Sheet(1, 40, 20))},
      {"no background", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FreeMenus();
    UseBackBuffer(64, 32);
    Menu().Background = c.Background;
    // An opaque button outside the background, a blended picture across the
    // background's corner and over the button.
    const TMenuWidget& button = Add(Widget("button", 44, 6, 8, 6, Strip(2, 1, 8, 6)));
    const TMenuWidget& glass = Add(Widget("picture", 36, 4, 14, 20, WithAlpha(Sheet(3, 14, 20))));
    TBitmap want = Buffer();
    const int bw = c.Background ? 40 : 0, bh = c.Background ? 20 : 0;
    if (c.Background) {
      ReferenceCopy(want, 0, 0, TBitmap(40, 20, 0), 0, 0, 40, 20);
      ReferenceDraw(want, 0, 0, *c.Background, 0, 0, 40, 20);
    }
    for (int y = 4; y < 24; ++y)
      for (int x = 36; x < 50; ++x)
        if (x >= bw || y >= bh) want.Row(y)[x] = 0;
    ReferenceCopy(want, 44, 6, *button.Normal, 0, 0, 8, 6);
    ReferenceDraw(want, 36, 4, *glass.Normal, 0, 0, 14, 20);

    RenderMenu();
    EXPECT_EQ(Diff(want, Buffer()), "");
    EXPECT_EQ(Buffer().At(63, 31), kPaper);
    ForgetRenderedFrame();
    RenderMenu();
    EXPECT_EQ(Diff(want, Buffer()), "") << "composed again";
  }
}

// A menu drawn again in the same state is not composed again; anything that
// changes what would be drawn is.
TEST_F(RenderMenuTest, TellsWhetherThePictureMayHaveChanged) {
  struct Case {
    const char* name;
    std::function<void()> change;
    bool changed;
  };
  Menu().Background = Sheet(1, 64, 32);
  Menu(1).Background = Sheet(2, 64, 32);
  Menu().CheckOn = Sheet(3, 2, 2);
  Menu().CheckOff = Sheet(4, 2, 2);
  Add(Widget("button", 1, 1, 4, 4, Strip(5, 1, 4, 4), Strip(6, 1, 4, 4)));
  Add(Widget("checkbox", 1, 8, 4, 4, Strip(7, 1, 4, 4)));
  Add(Widget("picture", 20, 1, 4, 4, Strip(8, 1, 4, 4)));
  Add(Widget("button", 30, 1, 4, 4, Strip(9, 3, 4, 4)));  // animated every third tick
  Menu().Widgets[3].FrameDelay = 3;
  auto& w = Menu().Widgets;
  const Case cases[] = {
      {"the first frame", [] {}, true},
      {"the next tick, nothing moved", [] { FrameCount = 1; }, false},
      {"the animated button steps", [] { FrameCount = 3; }, true},
      {"hovered", [&] { w[0].Hovered = true; }, true},
      {"the next tick, still hovered", [] { FrameCount = 4; }, false},
      {"checked", [&] { w[1].Checked = true; }, true},
      {"picture hidden by its tag", [&] { w[2].Tag = 1; }, true},
      {"another menu", [] { CurrentMenu = 1; }, true},
      {"back again", [] { CurrentMenu = 0; }, true},
      {"a new back buffer", [] { UseBackBuffer(64, 32); }, true},
      {"forgotten on request", [] { ForgetRenderedFrame(); }, true},
      // As a reload may give them: nothing to tell them from the old ones
      // but that they are new.
      {"new menus whose bitmaps lie where the old ones did",
       [] {
         TMenuSet same;
         same.Menus = Menus;
         UseMenuSet(std::move(same));
       },
       true},
      {"exit asked for: nothing drawn", [] { RunState = kRunExit; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_EQ(RenderMenu(), c.changed);
  }
}

std::vector<TPixelRect> Damaged() {
  return {BackBuffer.Damage.begin(), BackBuffer.Damage.end()};
}

// Where the picture changed, as the window needs to know it: the whole
// buffer when the menu or what all widgets lie on changes, else where each
// widget drawn differently was and is.
TEST_F(RenderMenuTest, TellsWhereThePictureChanged) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<TPixelRect> damaged;
  };
  Menu().Background = Sheet(1, 64, 32);
  Menu(1).Background = Sheet(2, 64, 32);
  Menu().CheckOn = Sheet(3, 2, 2);
  Menu().CheckOff = Sheet(4, 2, 6);  // taller than the box
  Add(Widget("button", 1, 1, 4, 4, Strip(5, 1, 4, 4), Strip(6, 1, 4, 4)));
  Add(Widget("checkbox", 1, 8, 4, 4, Strip(7, 1, 4, 4)));  // its mark at (6, 8)
  Add(Widget("picture", 20, 1, 4, 4, Strip(8, 1, 4, 4)));
  Add(Widget("button", 30, 1, 4, 4, Strip(9, 3, 4, 4)));  // animated every third tick
  Add(Widget("button", 62, 30, 4, 4, Strip(10, 1, 4, 4), Strip(11, 1, 4, 4)));  // cut by the edge
  Add(Widget("scrollbar", 10, 20, 50, 5, Sheet(12, 60, 5)));  // track tiles of 20
  // Two frames alike, every second tick: its steps change nothing on screen.
  TMenuWidget& alike = Add(Widget("picture", 50, 1, 4, 4, Sheet(14, 8, 4)));
  alike.FrameDelay = 2;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) alike.Normal->Row(y)[x + 4] = alike.Normal->Row(y)[x];
  Menu().Widgets[3].FrameDelay = 3;
  auto& w = Menu().Widgets;
  const TPixelRect all{0, 0, 64, 32};
  const Case cases[] = {
      {"the first frame: all of it", [] {}, {all}},
      {"nothing changed: nothing", [] {}, {}},
      {"an animation frame of one widget", [] { FrameCount = 3; }, {{30, 1, 4, 4}}},
      {"a hover change", [&] { w[0].Hovered = true; }, {{1, 1, 4, 4}}},
      {"a checkbox toggled: its marks, where the taller one was too, not its box",
       [&] { w[1].Checked = true; }, {{6, 8, 2, 6}}},
      {"a picture hidden: where it was", [&] { w[2].Tag = 1; }, {{20, 1, 4, 4}}},
      {"a widget moved: where it was and where it is", [&] { w[0].X = 40; },
       {{1, 1, 4, 4}, {40, 1, 4, 4}}},
      {"a hover at the edge: only what lies inside", [&] { w[4].Hovered = true; }, {{62, 30, 2, 2}}},
      {"a scrollbar's thumb: where it was and is, not the rest of the bar",
       [&] { w[5].Tag = 255; }, {{25, 20, 10, 5}, {35, 20, 10, 5}}},
      {"an animation step to a frame like the last: nothing", [&] { FrameCount = 4; }, {}},
      {"two widgets at once", [&] {
         w[0].Hovered = false;
         w[2].Tag = 0;
       },
       {{40, 1, 4, 4}, {20, 1, 4, 4}}},
      {"a menu switch: all of it", [] { CurrentMenu = 1; }, {all}},
      {"back again: all of it", [] { CurrentMenu = 0; }, {all}},
      {"a new background: all of it", [] { Menu().Background = Sheet(13, 64, 32); }, {all}},
      {"exit asked for: nothing", [] { RunState = 3; }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrameCount = 1;  // the animated button stands still unless a case moves it on
    c.change();
    RenderMenu();
    EXPECT_EQ(Damaged(), c.damaged);
  }
}

// The widgets of the layered menu, by index.
enum : size_t { kButton, kCheckbox, kUnder, kCaption, kGlass, kBar, kEdge, kGhost };

// Two menus on a 64 x 32 buffer. The main menu's background (40 x 20)
// leaves the rest of the buffer to what earlier frames drew, and its
// widgets lie on each other in every way: a button across the background's
// edge, whose hover strip is shorter (and has alpha); an animated picture
// under a caption with a transparent backdrop (a copy of the background
// where it lies, with ink on it), both under a glass picture that always
// has alpha, whose hover strip has more frames than it; a checkbox with
// marks of two sizes; a scrollbar across the background, whose hover sheet has
// no track tile (so its parts leave gaps); an animated picture cut by the
// buffer's edge; a button whose hover strip is its normal one with alpha,
// so that the two hold equal values where the hover strip is wholly
// transparent. With `alpha`, the strips that may have alpha have it.
void BuildLayeredMenus(bool alpha) {
  const auto maybe = [alpha](TBitmapPtr b) { return alpha ? WithAlpha(b) : b; };
  Menus.resize(2);
  TMenus& main = Menus[0];
  TMenus& other = Menus[1];
  main.Widgets.reserve(8);
  main.Background = Sheet(1, 40, 20);
  other.Background = Sheet(2, 64, 32);
  main.CheckOn = maybe(Sheet(3, 2, 2));
  main.CheckOff = Sheet(4, 3, 3);
  const auto add = [&](TMenuWidget w, uint8_t delay) {
    w.FrameDelay = delay;
    main.Widgets.push_back(std::move(w));
  };
  add(Widget("button", 36, 1, 8, 8, Strip(5, 2, 8, 8), maybe(Strip(6, 3, 8, 7))), 2);
  add(Widget("checkbox", 1, 12, 4, 4, Strip(7, 1, 4, 4)), 1);
  add(Widget("picture", 10, 4, 12, 10, maybe(Strip(8, 3, 12, 10))), 1);
  auto caption = std::make_shared<TBitmap>(10, 4);
  CopyRect(*caption, 0, 0, *main.Background, 14, 6, 10, 4);
  for (int x = 1; x < 9; x += 2) caption->Row(2)[x] = Pat(14, x, 2);
  add(Widget("button", 14, 6, 10, 4, caption, caption), 1);
  add(Widget("picture", 18, 2, 8, 14, WithAlpha(Strip(9, 2, 8, 14)), Strip(15, 5, 8, 14)), 3);
  add(Widget("scrollbar", 0, 15, 50, 5, maybe(Sheet(10, 60, 5)), Sheet(11, 40, 5)), 1);
  add(Widget("picture", 60, 28, 8, 8, Strip(12, 2, 8, 8)), 5);
  const TBitmapPtr ghost = Strip(5, 1, 8, 4);
  add(Widget("button", 2, 2, 8, 4, ghost, WithAlpha(ghost)), 1);
  other.Widgets.push_back(Widget("button", 30, 1, 8, 8, maybe(Strip(13, 1, 8, 8))));
}

// A change made before a tick: the tick's number and a generator with the
// same seed in every run.
using TTickChange = std::function<void(int, std::mt19937&)>;

// A value no pattern pixel has (its column would be 3757).
constexpr uint32_t kPoison = 0xDEAD01;

// The back buffer after each of `ticks` ticks of the layered menus, composed
// whole every tick or only where something changed. A whole composition
// must write every pixel of the background's area: it is poisoned first.
// A composition of what changed must put every pixel it changed in the
// damage.
std::vector<std::vector<uint32_t>> RunTicks(bool whole, bool alpha, const TTickChange& change,
                                            int ticks) {
  FreeMenus();
  CreateBackBuffer(64, 32);
  for (uint32_t& p : BackBuffer.Bitmap->Pixels) p = kPaper;
  FrameCount = 0;
  CurrentMenu = 0;
  BuildLayeredMenus(alpha);
  std::mt19937 random(20261215);
  std::vector<std::vector<uint32_t>> pictures;
  for (int tick = 0; tick < ticks; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    change(tick, random);
    const TBitmap* background = Menus[static_cast<size_t>(CurrentMenu)].Background.get();
    if (whole) {
      ForgetRenderedFrame();
      FillRect(*BackBuffer.Bitmap, 0, 0, background->Width, background->Height, kPoison);
    }
    const std::vector<uint32_t> before = BackBuffer.Bitmap->Pixels;
    AdvanceFrame();
    const TBitmap& now = *BackBuffer.Bitmap;
    if (whole) {
      int poisoned = 0;
      for (int y = 0; y < std::min(background->Height, now.Height); ++y)
        for (int x = 0; x < std::min(background->Width, now.Width); ++x)
          poisoned += now.At(x, y) == kPoison ? 1 : 0;
      EXPECT_EQ(poisoned, 0) << "pixels of the background's area left unwritten";
    } else {
      int outside = 0;
      for (int y = 0; y < now.Height; ++y)
        for (int x = 0; x < now.Width; ++x) {
          if (now.At(x, y) == before[static_cast<size_t>(y) * now.Width + x]) continue;
          bool damaged = false;
          for (const TPixelRect& r : BackBuffer.Damage)
            damaged = damaged || (x >= r.X && x < r.X + r.W && y >= r.Y && y < r.Y + r.H);
          if (!damaged) ++outside;
        }
      EXPECT_EQ(outside, 0) << "pixels changed outside the damage";
    }
    pictures.push_back(now.Pixels);
  }
  return pictures;
}

// Composing only where something changed leaves, after every tick, exactly
// the picture a whole composition leaves, over the same run of ticks and
// changes; and each tick's damage holds every pixel it changed.
TEST_F(RenderMenuTest, ComposingWhatChangedLeavesTheWholeCompositionsPicture) {
  struct Case {
    const char* Name;
    int Ticks;
    TTickChange Change;
  };
  const Case cases[] = {
      {"each change alone", 48,
       [](int tick, std::mt19937&) {
         std::vector<TMenuWidget>& w = Menus[0].Widgets;
         switch (tick) {
           case 3: w[kButton].Hovered = true; break;
           case 4: w[kGhost].Hovered = true; break;
           case 6: w[kButton].Hovered = false; break;
           case 8: w[kCheckbox].Checked = true; break;
           case 10: w[kUnder].Tag = 1; break;  // hidden under the caption and the glass
           case 13: w[kButton].X = 44; break;  // between its steps, outside the background
           case 14: CurrentMenu = 1; break;
           case 16: CurrentMenu = 0; break;
           case 18: w[kGlass].Tag = 1; break;
           case 20: w[kBar].Tag = 200; break;
           case 22: w[kBar].Hovered = true; break;
           case 24: w[kUnder].Tag = 0; break;
           case 26: w[kGlass].Tag = 0; break;
           // A picture counts its frames in the strip in use but draws from
           // Normal: past Normal's frames it draws nothing.
           case 28: w[kGlass].Hovered = true; break;
           case 30: {  // a reload: new menus, alike
             TMenuSet same;
             same.Menus = Menus;
             UseMenuSet(std::move(same));
             break;
           }
           case 33: ForgetRenderedFrame(); break;
           case 36:  // several at once
             w[kBar].Tag = 0;
             w[kCheckbox].Checked = false;
             w[kButton].Hovered = true;
             w[kEdge].Hovered = true;  // without a hover strip: nothing to draw
             break;
           case 40: CreateBackBuffer(64, 32); break;  // a new buffer, black
           default: break;
         }
       }},
      {"random changes", 300,
       [](int, std::mt19937& random) {
         std::vector<TMenuWidget>& w = Menus[0].Widgets;
         const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
         switch (pick(8)) {
           case 0: w[pick(w.size())].Hovered ^= true; break;
           case 1: w[kCheckbox].Checked ^= true; break;
           case 2: w[kUnder].Tag = static_cast<uint8_t>(pick(2)); break;
           case 3: w[kGlass].Tag = static_cast<uint8_t>(pick(2)); break;
           case 4: w[kBar].Tag = static_cast<uint8_t>(pick(256)); break;
           case 5:
             if (pick(5) == 0) CurrentMenu = 1 - CurrentMenu;
             break;
           default: break;  // only the animation moves on
         }
       }},
  };
  for (const Case& c : cases) {
    for (const bool alpha : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (alpha ? ", with alpha" : ", opaque"));
      const auto whole = RunTicks(true, alpha, c.Change, c.Ticks);
      const auto changed = RunTicks(false, alpha, c.Change, c.Ticks);
      ASSERT_EQ(whole.size(), changed.size());
      for (size_t tick = 0; tick < changed.size(); ++tick) {
        ASSERT_TRUE(changed[tick] == whole[tick]) << "tick " << tick;
      }
    }
  }
}

// A tick's pixel work follows what changed: none while the menu stands
// still; where something changed, each pixel written once, and the
// background only where no opaque image lies (so twice beneath the
// scrollbar, whose parts leave gaps); the two frames' own pixels compared,
// only over the widget, where it shows another frame or strip, and nothing
// drawn when they are alike.
TEST_F(RenderMenuTest, PixelWorkFollowsWhatChanged) {
  struct Case {
    const char* Name;
    int Tick;
    std::function<void()> Change;
    int64_t Written, Compared;
  };
  Menu().Background = Sheet(1, 64, 32);
  Menu().CheckOn = Sheet(3, 2, 2);
  Menu().CheckOff = Sheet(4, 2, 2);
  TMenuWidget& button = Add(Widget("button", 1, 1, 4, 4, Strip(5, 1, 4, 4), Strip(6, 1, 4, 4)));
  TMenuWidget& box = Add(Widget("checkbox", 1, 8, 4, 4, Strip(7, 1, 4, 4)));
  Add(Widget("picture", 30, 1, 4, 4, Strip(8, 3, 4, 4))).FrameDelay = 3;
  TMenuWidget& alike = Add(Widget("picture", 50, 1, 4, 4, Sheet(9, 8, 4)));
  alike.FrameDelay = 2;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) alike.Normal->Row(y)[x + 4] = alike.Normal->Row(y)[x];
  TMenuWidget& bar = Add(Widget("scrollbar", 10, 20, 50, 5, Sheet(10, 60, 5)));
  const Case cases[] = {
      // The scrollbar: track tiles over 39 columns (the buffer's edge cuts
      // the last), two caps and the thumb.
      {"the first frame: every pixel", 0, [] {}, 64 * 32 + (39 + 15 + 15 + 10) * 5, 0},
      {"standing still", 1, [] {}, 0, 0},
      {"standing still, hovered and checked", 1,
       [&] {
         button.Hovered = true;
         box.Checked = true;
         RenderMenu();
       },
       0, 0},
      {"an animation step", 3, [] {}, 16, 16},
      {"an animation step to a frame like the last", 2, [] {}, 0, 16},
      {"a hover", 1, [&] { button.Hovered = false; }, 16, 16},
      {"a checkbox toggled: its mark", 1, [&] { box.Checked = false; }, 4, 0},
      // Background and track where the thumb was; and where it is, the thumb over them.
      {"a scrollbar's value", 1, [&] { bar.Tag = 255; }, 50 + 50 + 50 + 50 + 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FrameCount = c.Tick;
    c.Change();
    RenderMenu();
    EXPECT_EQ(LastRenderWork().Written, c.Written);
    EXPECT_EQ(LastRenderWork().Compared, c.Compared);
  }
}

TEST_F(RenderMenuTest, ComposingAFrameAllocatesNothing) {
  Menu().Background = Sheet(1, 64, 32);
  Menu().CheckOn = Menu().CheckOff = Sheet(2, 3, 3);
  Add(Widget("button", 1, 1, 4, 4, Strip(3, 3, 4, 4)));
  Add(Widget("checkbox", 1, 8, 4, 4, Strip(4, 2, 4, 4)));
  Add(Widget("picture", 1, 16, 4, 4, Strip(5, 2, 4, 4)));
  Add(Widget("scrollbar", -10, 24, 100, 4, WithAlpha(Sheet(6, 60, 4))));  // blended
  Add(Widget("other", 1, 1, 4, 4, Strip(7, 2, 4, 4)));
  Menu().Widgets[0].FrameDelay = 0;

  StartCountingAllocations();
  RenderMenu();
  RenderMenu();
  const long allocations = StopCountingAllocations();

  EXPECT_EQ(allocations, 0);
}

}  // namespace
