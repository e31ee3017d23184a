// The arithmetic of laying out widgets by hand: rectangles, the eight
// handles of a selection, dragging a body or a handle, and the snapping of
// edges to the lines of other widgets. Pure functions over menu pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "menu/model.h"

struct TEditRect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;

  int32_t Right() const { return X + Width; }
  int32_t Bottom() const { return Y + Height; }
  bool Contains(int32_t x, int32_t y) const { return x >= X && x < Right() && y >= Y && y < Bottom(); }
  bool operator==(const TEditRect&) const = default;
};

// What a drag takes hold of: the body (no edge) or the edges a handle moves.
enum TEdge : uint8_t { kNoEdge = 0, kLeftEdge = 1, kRightEdge = 2, kTopEdge = 4, kBottomEdge = 8 };

// A handle: the edges it moves and its centre.
struct THandle {
  uint8_t Edges = kNoEdge;
  int32_t X = 0, Y = 0;
};

// Half the side of a handle's square as drawn; a press this close to a
// handle's centre takes it.
inline constexpr int32_t kHandleHalf = 3;
inline constexpr int32_t kHandleReach = 4;
// Edges closer than this (or as close) to a line of another widget or of the
// menu snap to it.
inline constexpr int32_t kSnapDistance = 4;

// The eight handles: the corners, then the middles of the edges.
std::vector<THandle> HandlesOf(const TEditRect& rect);

// The edges of the handle at a point (within `reach` of its centre), or
// nullopt when no handle is there.
std::optional<uint8_t> HandleAt(const TEditRect& rect, int32_t x, int32_t y, int32_t reach = kHandleReach);

// The rectangle a drag leaves: `edges` kNoEdge moves the body by (dx, dy);
// otherwise the named edges move, and a side never shrinks below 1 pixel
// (the opposite edge stays where it was).
TEditRect Dragged(const TEditRect& start, uint8_t edges, int32_t dx, int32_t dy);

// Lines a moving rectangle may snap to, on each axis.
struct TSnapLines {
  std::vector<int32_t> Vertical;    // x positions
  std::vector<int32_t> Horizontal;  // y positions
};

// Every other widget's edges and centre, and the menu's centre lines.
TSnapLines SnapLinesOf(const std::vector<TEditRect>& others, int32_t menuWidth, int32_t menuHeight);

// The guide lines a snap drew on: where the snapped edges now lie.
struct TSnapGuides {
  std::optional<int32_t> X;  // a vertical guide line
  std::optional<int32_t> Y;  // a horizontal one
};

// Snaps a dragged rectangle: on each axis, of the edges the drag moves (all
// three lines of the body when it moves: edges and centre), the one closest
// to a line moves onto it when within kSnapDistance; a moved body keeps its
// size, a moved edge the opposite edge.
TEditRect Snapped(const TEditRect& rect, uint8_t edges, const TSnapLines& lines, TSnapGuides& guides);

// Whether a widget of the kind shows frames of its strips side by side, one
// widget wide each (buttons, checkboxes, pictures).
bool CutIntoFrames(TWidgetKind kind);

// The width of a frame for a strip whose frames are not known: the widest
// that divides the strip's width and is no wider than `limit` (the strip
// whole when it is no wider).
int32_t FittingFrameWidth(int32_t stripWidth, int32_t limit);
