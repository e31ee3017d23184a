// The arithmetic under the editor's pointer: which handle a press takes, the
// rectangle a drag leaves, and where snapping pulls an edge.
#include <gtest/gtest.h>

#include <string>

#include "editor/edit_geometry.h"

namespace {

// Checks three pure functions from tables: HandleAt picks the edges a press holds, Dragged applies
// the pointer's way to those edges or to the body, and Snapped pulls the result to the lines
// SnapLinesOf gathered. Edges are bit flags, so a corner is two of them joined, and kNoEdge means
// the whole body moves. The reach is 4 pixels in both handles and snapping: a press at 54,46 still
// takes the corner at 50,50, while 55,50 misses.
TEST(EditGeometry, APressNearAHandleTakesItsEdges) {
  const TEditRect r{10, 20, 40, 30};  // handles at x 10/30/50, y 20/35/50
  struct TCase {
    int32_t X, Y;
    std::optional<uint8_t> Edges;
  };
  const TCase cases[] = {
      {10, 20, kLeftEdge | kTopEdge},  {50, 50, kRightEdge | kBottomEdge}, {54, 46, kRightEdge | kBottomEdge},
      {30, 20, kTopEdge},              {50, 35, kRightEdge},               {6, 35, kLeftEdge},
      {55, 50, std::nullopt},          {30, 35, std::nullopt},             {30, 25, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    EXPECT_EQ(HandleAt(r, c.X, c.Y), c.Edges);
  }
}

TEST(EditGeometry, ADragMovesTheBodyOrTheEdgesItHolds) {
  const TEditRect start{10, 20, 40, 30};
  struct TCase {
    const char* Name;
    uint8_t Edges;
    int32_t Dx, Dy;
    TEditRect Expected;
  };
  const TCase cases[] = {
      {"body", kNoEdge, 30, -5, {40, 15, 40, 30}},
      {"right edge", kRightEdge, 7, 99, {10, 20, 47, 30}},
      {"left edge keeps the right", kLeftEdge, -4, 0, {6, 20, 44, 30}},
      {"top-left corner", kLeftEdge | kTopEdge, 5, 5, {15, 25, 35, 25}},
      {"left edge past the right stops at 1 px", kLeftEdge, 100, 0, {49, 20, 1, 30}},
      {"bottom edge above the top stops at 1 px", kBottomEdge, 0, -100, {10, 20, 40, 1}},
  };
  // An edge moves while the opposite one stays: the left edge at 10 dragged by 5 gives x 15 and
  // width 35, the right still at 50. Dragged by 100 it stops at 49, one pixel short of 50, so a
  // width never reaches 0 here. The 99 pixels down in the right edge's case are ignored, since no
  // horizontal edge is held.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Dragged(start, c.Edges, c.Dx, c.Dy), c.Expected);
  }
}

// A neighbour at x 100..140, y 300..310 in a 1000 x 1000 menu: its lines are
// x 100, 120, 140 and y 300, 305, 310, and the menu's centre lines 500.
TEST(EditGeometry, EdgesSnapToTheNearestLineWithinReach) {
  const TSnapLines lines = SnapLinesOf({{100, 300, 40, 10}}, 1000, 1000);
  struct TCase {
    const char* Name;
    TEditRect Dragged;
    uint8_t Edges;
    TEditRect Expected;
    std::optional<int32_t> GuideX, GuideY;
  };
  const TCase cases[] = {
      {"left edge 4 px right of the neighbour's right", {144, 0, 20, 10}, kNoEdge, {140, 0, 20, 10}, 140, {}},
      {"5 px is out of reach", {145, 0, 20, 10}, kNoEdge, {145, 0, 20, 10}, {}, {}},
      {"right edge 3 px short of the neighbour's left", {77, 0, 20, 10}, kNoEdge, {80, 0, 20, 10}, 100, {}},
      {"centre to the neighbour's centre", {112, 0, 20, 10}, kNoEdge, {110, 0, 20, 10}, 120, {}},
      {"centre to the menu's centre", {493, 0, 20, 10}, kNoEdge, {490, 0, 20, 10}, 500, {}},
      {"top to the neighbour's bottom", {0, 313, 20, 10}, kNoEdge, {0, 310, 20, 10}, {}, 310},
      {"both axes at once", {143, 299, 20, 10}, kNoEdge, {140, 300, 20, 10}, 140, 300},
      {"a resized right edge snaps, the left stays", {0, 0, 96, 10}, kRightEdge, {0, 0, 100, 10}, 100, {}},
      {"a resized left edge snaps, the right stays", {143, 0, 20, 10}, kLeftEdge, {140, 0, 23, 10}, 140, {}},
      {"a resized edge leaves the other axis alone", {0, 297, 96, 10}, kRightEdge, {0, 297, 100, 10}, 100, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Fresh for each case, since Snapped fills it by reference and a guide left from the case
    // before could hide a missing one.
    TSnapGuides guides;
    // When a body moves, its near edge, centre and far edge can each snap: x 112 and width 20 put
    // the centre at 122, which goes to 120 and so x to 110. In the case for both axes, top, centre
    // and bottom are each 1 px off a line, and the guide expected is the top's, 300.
    EXPECT_EQ(Snapped(c.Dragged, c.Edges, lines, guides), c.Expected);
    EXPECT_EQ(guides.X, c.GuideX);
    EXPECT_EQ(guides.Y, c.GuideY);
  }
}

}  // namespace
