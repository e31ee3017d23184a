// A scrollbar's geometry, for the renderer that draws it, the pointer that
// sets its value and the checker that counts what it copies. It is drawn
// from a sheet: the left cap at 0, the right cap at 15, the thumb at 30 and,
// from 40 on, a track tile repeated between the caps.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr int32_t kScrollbarCapWidth = 15;
constexpr int32_t kScrollbarThumbWidth = 10;
constexpr int32_t kScrollbarThumbSource = 2 * kScrollbarCapWidth;
constexpr int32_t kScrollbarTrackSource = kScrollbarThumbSource + kScrollbarThumbWidth;
// Two caps, a thumb and a track tile at least 1 pixel wide.
constexpr int32_t kMinScrollbarSheet = kScrollbarTrackSource + 1;

// How far right of the left cap the thumb lies at a value of 0 to 255.
int64_t ScrollbarThumbOffset(int64_t width, uint8_t value);

// Where the thumb of a scrollbar at x, width wide, holding value, is drawn:
// the only part that moves with the value.
inline int64_t ScrollbarThumbX(int64_t x, int64_t width, uint8_t value) {
  return x + kScrollbarCapWidth + ScrollbarThumbOffset(width, value);
}

// The value after a click at clickX, in window pixels, on a scrollbar at x,
// width wide, shown `scale` times enlarged. The stretch the thumb's middle
// travels maps onto 0 to 255; a click on either margin beside it steps the
// value by one.
uint8_t ScrollbarValueAfterClick(int32_t x, int32_t width, uint8_t scale, int64_t clickX,
                                 uint8_t value);

// The value while a finger drags the thumb to dragX, in window pixels: as a
// click there sets it, held at 0 or 255 beyond either end of the stretch. A
// scrollbar too narrow to have a stretch keeps its value.
uint8_t ScrollbarValueDragged(int32_t x, int32_t width, uint8_t scale, int64_t dragX,
                              uint8_t value);

// Calls copy(destX, sourceX, partWidth) for every part of a scrollbar at x,
// width wide, holding value, drawn from a sheet sheetWidth wide, in the order
// they are drawn: the track tiles left to right, the left cap, the right cap,
// the thumb (so the caps and the thumb lie over the track). Without a track
// tile in the sheet there is no track. Track tiles wholly left of 0, or from
// clipRight on, are left out: no back buffer that wide shows them.
template <typename TCopy>
void ForEachScrollbarPart(int64_t x, int64_t width, uint8_t value, int64_t sheetWidth,
                          int64_t clipRight, const TCopy& copy) {
  const int64_t tile = sheetWidth - kScrollbarTrackSource;
  if (tile > 0) {
    // Division truncates: a scrollbar narrower than its caps still has tile
    // 0 when it lacks less than a tile.
    const int64_t last = (width - 2 * kScrollbarCapWidth) / tile;
    const int64_t first = std::max<int64_t>(0, (-(x + kScrollbarCapWidth)) / tile - 1);
    for (int64_t k = first; k <= last; ++k) {
      const int64_t tx = x + kScrollbarCapWidth + k * tile;
      if (tx >= clipRight) break;
      copy(tx, int64_t{kScrollbarTrackSource}, tile);
    }
  }
  copy(x, int64_t{0}, int64_t{kScrollbarCapWidth});
  copy(x + width - kScrollbarCapWidth, int64_t{kScrollbarCapWidth}, int64_t{kScrollbarCapWidth});
  copy(ScrollbarThumbX(x, width, value), int64_t{kScrollbarThumbSource},
       int64_t{kScrollbarThumbWidth});
}
