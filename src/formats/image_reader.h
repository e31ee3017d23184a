// Decodes the images a menu set names: BMP with our own decoder, PNG and JPEG
// through SDL2_image, the decoder chosen by the file's name. Every decoder
// answers bad input with EError("Bitmap image is not valid"), charges the
// memory budget before it allocates (EMemoryBudget past it), and needs no
// display or initialised SDL subsystem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/bitmap.h"

enum class TImageKind { Bmp, Png, Jpeg };

// A name ending in .png, or in .jpg or .jpeg, in any case; anything else
// names a bitmap, whatever its bytes hold.
TImageKind ImageKindOfName(std::string_view name);

// The kind the bytes hold by their signature, whatever the file's name;
// none when they begin as none of the three.
std::optional<TImageKind> ImageKindOfBytes(const uint8_t* data, size_t size);

// Decodes by the kind the name gives; bytes of another kind fail, saying
// which kind they are.
TBitmap DecodeImage(TImageKind kind, const uint8_t* data, size_t size);

// A PNG's transparency (an alpha channel, or tRNS) gives a bitmap with Alpha
// set, unless every pixel turns out opaque. Charged first: the bytes handed
// to the decoder, its image and ours.
TBitmap DecodePng(const uint8_t* data, size_t size);

// Grey, colour and CMYK JPEGs; never with Alpha. Charged first: the
// decoder's image and ours, and its coefficient buffer when it needs one.
TBitmap DecodeJpeg(const uint8_t* data, size_t size);
