// Every image decoder on arbitrary bytes. The first byte picks the decoder
// (its value modulo 4): 0 BMP, 1 PNG, 2 JPEG, and 3 PNG with the CRC of every
// chunk made right first, so that mutations reach the decoder behind the
// CRC check instead of stopping there. The rest is the file.
#include <zlib.h>

#include <cstdint>
#include <new>
#include <vector>

#include "fuzz_support.h"
#include "base/errors.h"
#include "formats/image_reader.h"

namespace {

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void FixChunkCrcs(std::vector<uint8_t>& file) {
  for (size_t pos = 8; pos + 12 <= file.size();) {
    const uint32_t length = Be32(&file[pos]);
    if (length > file.size() - pos - 12) break;
    const uLong crc = crc32(0, &file[pos + 4], length + 4);
    for (int i = 0; i < 4; ++i) file[pos + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    pos += size_t{length} + 12;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr TImageKind kKinds[] = {TImageKind::Bmp, TImageKind::Png, TImageKind::Jpeg,
                                          TImageKind::Png};
  const int pick = data[0] % 4;
  std::vector<uint8_t> file(data + 1, data + size);
  if (pick == 3) FixChunkCrcs(file);
  BeginInput();
  try {
    const TBitmap image = DecodeImage(kKinds[pick], file.data(), file.size());
    if (image.Pixels.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height))
      __builtin_trap();
    // Every pixel must be there to read, and the top byte must say what the
    // renderer takes it for: 0 in an opaque image, alpha (some of it below
    // 255) in one with Alpha set; a JPEG is never transparent.
    uint32_t orTop = 0, andTop = 0xFF;
    for (const uint32_t p : image.Pixels) {
      orTop |= p >> 24;
      andTop &= p >> 24;
    }
    if (!image.Alpha && orTop != 0) __builtin_trap();
    if (image.Alpha && (andTop == 0xFF || kKinds[pick] == TImageKind::Jpeg)) __builtin_trap();
  } catch (const EError&) {
    // "Bitmap image is not valid" is the decoders' answer to bad input.
  } catch (const std::bad_alloc&) {
    // Past the memory budget: the program reports it naming the file.
  }
  return 0;
}
