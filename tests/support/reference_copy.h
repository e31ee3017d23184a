// The plain per-pixel rectangle copy that drawing tests compare against:
// every destination pixel whose source pixel lies inside the source takes it;
// nothing else changes.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"

void ReferenceCopy(TBitmap& dst, int64_t dx, int64_t dy, const TBitmap& src, int64_t sx,
                   int64_t sy, int64_t w, int64_t h);
