// PNG files made by hand, chunk by chunk, for what an encoder would never
// write: odd colour types and depths, tRNS, broken chunks, false sizes. The
// checksums come from zlib, and image data is zlib-compressed raw rows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace png {

// A chunk with its length and CRC; `crcDelta` is added to the CRC to break it.
std::string Chunk(const std::string& type, const std::string& data, uint32_t crcDelta = 0);

// An IHDR chunk.
std::string Header(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0);

// An IDAT chunk of the given rows, each already packed at the image's depth;
// every row gets filter byte 0.
std::string Data(const std::vector<std::string>& rows);

// The signature, the chunks and an IEND chunk.
std::string File(std::initializer_list<std::string> chunks);

// Bytes from a list of values 0..255.
std::string Bytes(std::initializer_list<int> values);

}  // namespace png
