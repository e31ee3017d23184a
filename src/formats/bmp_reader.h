// Decodes Windows bitmap (BMP) files into 32-bit images: 1, 4, 8, 16, 24 and
// 32 bits per pixel, RLE4 and RLE8, bit fields, bottom-up and top-down rows,
// and the old OS/2 header. Anything malformed or truncated is rejected.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/bitmap.h"

// Throws EError("Bitmap image is not valid") for anything that is not a
// well-formed bitmap; never reads outside [data, data + size). The decoded
// pixels are charged to the memory budget first (EMemoryBudget past it).
TBitmap DecodeBmp(const uint8_t* data, size_t size);
