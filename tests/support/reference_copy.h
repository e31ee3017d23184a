// What drawing tests compare against: a plain per-pixel rectangle copy (every
// destination pixel whose source pixel lies inside the source takes it;
// nothing else changes), the same with blending for an image with alpha,
// and a readable difference of two images.
#pragma once

#include <cstdint>
#include <string>

#include "formats/bitmap.h"

void ReferenceCopy(TBitmap& dst, int64_t dx, int64_t dy, const TBitmap& src, int64_t sx,
                   int64_t sy, int64_t w, int64_t h);

// ReferenceCopy for an image without alpha; for one with alpha, every such
// destination pixel becomes round((src * a + dst * (255 - a)) / 255) per
// channel, worked out in floating point, its top byte kept.
void ReferenceDraw(TBitmap& dst, int64_t dx, int64_t dy, const TBitmap& src, int64_t sx,
                   int64_t sy, int64_t w, int64_t h);

// Empty when the images are equal; else the first few differing pixels.
std::string Diff(const TBitmap& want, const TBitmap& got);
