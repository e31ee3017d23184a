// Encodes images: 24-bit BMP for the demo generator and the test fixtures,
// and PNG (through SDL2_image) for screenshots and anything that needs
// alpha. The one image encoder of the product, the demo generator, the tests,
// the benchmarks and the fuzz targets; os/image_file.h writes the files.
#pragma once

#include <string>

#include "formats/bitmap.h"

// An uncompressed 24-bit BMP with a 40-byte header and bottom-up rows, each
// padded to four bytes; alpha is dropped. Throws EError for an empty image or
// one too large for the format.
std::string EncodeBmp(const TBitmap& image);

// An 8-bit RGB PNG, or RGBA with straight alpha when image.Alpha is set.
// Throws EError for an empty image or when the encoder fails.
std::string EncodePng(const TBitmap& image);
