// Handles, drags and snapping. Centres are rounded down (x + width / 2), as
// an author counting pixels would place them.
#include "editor/edit_geometry.h"

#include <algorithm>
#include <cstdlib>

// Works out where handles lie, what a drag does to a rectangle, and how the result is pulled onto
// nearby lines. Dragged gives the raw rectangle from the start of a drag, and Snapped then adjusts
// the edges that moved, each axis on its own. Nothing is kept between calls.
std::vector<THandle> HandlesOf(const TEditRect& r) {
  const int32_t cx = r.X + r.Width / 2;
  const int32_t cy = r.Y + r.Height / 2;
  return {
      {kLeftEdge | kTopEdge, r.X, r.Y},
      {kRightEdge | kTopEdge, r.Right(), r.Y},
      {kLeftEdge | kBottomEdge, r.X, r.Bottom()},
      {kRightEdge | kBottomEdge, r.Right(), r.Bottom()},
      {kTopEdge, cx, r.Y},
      {kBottomEdge, cx, r.Bottom()},
      {kLeftEdge, r.X, cy},
      {kRightEdge, r.Right(), cy},
  };
}

std::optional<uint8_t> HandleAt(const TEditRect& rect, int32_t x, int32_t y, int32_t reach) {
  // Of handles that overlap (a tiny widget), the nearest wins.
  std::optional<uint8_t> best;
  // One past reach, so that a distance equal to reach still counts. The strict comparison below
  // keeps the earlier handle on a tie, so a corner wins over the middle of an edge.
  int32_t bestDistance = reach + 1;
  for (const THandle& h : HandlesOf(rect)) {
    // The larger of the two axis distances makes the sensitive area a square: a reach of 4 covers
    // 9 by 9 pixels.
    const int32_t distance = std::max(std::abs(x - h.X), std::abs(y - h.Y));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = h.Edges;
    }
  }
  return best;
}

TEditRect Dragged(const TEditRect& start, uint8_t edges, int32_t dx, int32_t dy) {
  TEditRect r = start;
  if (edges == kNoEdge) {
    r.X += dx;
    r.Y += dy;
    return r;
  }
  if (edges & kLeftEdge) {
    // With X 10, Width 20 and dx 25 this is min(35, 29) = 29, which leaves a width of 1 and the
    // right edge at 30.
    const int32_t left = std::min(start.X + dx, start.Right() - 1);
    r.Width = start.Right() - left;
    r.X = left;
  }
  if (edges & kRightEdge) r.Width = std::max(1, start.Width + dx);
  if (edges & kTopEdge) {
    const int32_t top = std::min(start.Y + dy, start.Bottom() - 1);
    r.Height = start.Bottom() - top;
    r.Y = top;
  }
  if (edges & kBottomEdge) r.Height = std::max(1, start.Height + dy);
  return r;
}

TSnapLines SnapLinesOf(const std::vector<TEditRect>& others, int32_t menuWidth, int32_t menuHeight) {
  TSnapLines lines;
  for (const TEditRect& o : others) {
    lines.Vertical.insert(lines.Vertical.end(), {o.X, o.X + o.Width / 2, o.Right()});
    lines.Horizontal.insert(lines.Horizontal.end(), {o.Y, o.Y + o.Height / 2, o.Bottom()});
  }
  lines.Vertical.push_back(menuWidth / 2);
  lines.Horizontal.push_back(menuHeight / 2);
  return lines;
}

namespace {

// The smallest move that puts one of the edges on one of the lines, within
// reach, with the line it reaches.
struct TPull {
  int32_t Delta = 0;
  std::optional<int32_t> Line;
};

TPull Nearest(const std::vector<int32_t>& edges, const std::vector<int32_t>& lines) {
  TPull pull;
  int32_t best = kSnapDistance + 1;
  for (const int32_t e : edges) {
    for (const int32_t l : lines) {
      if (std::abs(l - e) < best) {
        best = std::abs(l - e);
        pull = {l - e, l};
      }
    }
  }
  return pull;
}

// Snaps one axis: position and size of the rectangle along it.
void SnapAxis(int32_t& pos, int32_t& size, bool lowEdge, bool highEdge, const std::vector<int32_t>& lines,
              std::optional<int32_t>& guide) {
  if (!lowEdge && !highEdge) {
    const TPull pull = Nearest({pos, pos + size / 2, pos + size}, lines);
    pos += pull.Delta;
    guide = pull.Line;
    return;
  }
  if (lowEdge) {
    const TPull pull = Nearest({pos}, lines);
    // A pull that would leave no pixel is dropped: an edge at 10 of a side 3 long, pulled to a
    // line at 13, would leave 0.
    if (pull.Line && size - pull.Delta >= 1) {
      pos += pull.Delta;
      size -= pull.Delta;
      guide = pull.Line;
    }
  }
  if (highEdge) {
    // If the low edge snapped just before, pos + size is still the old high edge, as what pos
    // gained size lost.
    const TPull pull = Nearest({pos + size}, lines);
    if (pull.Line && size + pull.Delta >= 1) {
      size += pull.Delta;
      guide = pull.Line;
    }
  }
}

}  // namespace

TEditRect Snapped(const TEditRect& rect, uint8_t edges, const TSnapLines& lines, TSnapGuides& guides) {
  TEditRect r = rect;
  guides = {};
  const bool body = edges == kNoEdge;
  const bool horizontal = body || (edges & (kLeftEdge | kRightEdge));
  const bool vertical = body || (edges & (kTopEdge | kBottomEdge));
  if (horizontal)
    SnapAxis(r.X, r.Width, edges & kLeftEdge, edges & kRightEdge, lines.Vertical, guides.X);
  if (vertical)
    SnapAxis(r.Y, r.Height, edges & kTopEdge, edges & kBottomEdge, lines.Horizontal, guides.Y);
  return r;
}

bool CutIntoFrames(TWidgetKind kind) {
  return kind == TWidgetKind::Button || kind == TWidgetKind::Checkbox || kind == TWidgetKind::Picture;
}

int32_t FittingFrameWidth(int32_t stripWidth, int32_t limit) {
  if (stripWidth <= limit) return stripWidth;
  // Fewest frames first, so the widest frame wins: a strip of 300 with a limit of 160 gives 150.
  for (int32_t frames = 2; frames <= stripWidth; ++frames)
    if (stripWidth % frames == 0 && stripWidth / frames <= limit) return stripWidth / frames;
  // Reached only for a limit below 1, since otherwise frames 1 pixel wide fit.
  return 1;
}
