/*
 * Builds PNG files in memory. Header and Data prepare the contents of their chunks and pass them
 * to Chunk, which adds length and checksum; File sets the signature before the chunks and the end
 * chunk after them. Nothing compares the header with the rows or checks the order of chunks, so
 * contradictory files can be made.
 */
#include "support/png_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace png {

namespace {

// Most significant byte first, as PNG wants: 258 becomes 00 00 01 02.
void PutBe(std::string& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out += static_cast<char>((v >> shift) & 0xFF);
}

}  // namespace

std::string Chunk(const std::string& type, const std::string& data, uint32_t crcDelta) {
  std::string out;
  PutBe(out, static_cast<uint32_t>(data.size()));
  // The checksum covers type and data but not the length, so these two are joined first.
  const std::string body = type + data;
  out += body;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  PutBe(out, static_cast<uint32_t>(crc) + crcDelta);
  return out;
}

std::string Header(uint32_t width, uint32_t height, int depth, int colorType, int interlace) {
  std::string data;
  PutBe(data, width);
  PutBe(data, height);
  // The two zeros are the compression and filter methods.
  data += Bytes({depth, colorType, 0, 0, interlace});
  return Chunk("IHDR", data);
}

std::string Data(const std::vector<std::string>& rows) {
  std::string raw;
  for (const std::string& row : rows) raw += '\0' + row;
  // The worst-case size; compress replaces it with the real one, to which the buffer is then cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(packed.data()), &size,
               reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size())) != Z_OK)
    throw std::runtime_error("zlib cannot compress");
  packed.resize(size);
  return Chunk("IDAT", packed);
}

std::string File(std::initializer_list<std::string> chunks) {
  std::string out("\x89PNG\r\n\x1A\n", 8);
  for (const std::string& c : chunks) out += c;
  return out + Chunk("IEND", "");
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

}  // namespace png
