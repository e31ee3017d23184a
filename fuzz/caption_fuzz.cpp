// Caption layout and drawing on arbitrary text. The first five bytes choose
// the bitmap size, the character height, bold and the face; they are capped
// so that a run is spent on layout rather than on huge bitmaps and glyphs.
//   bytes 0-1  width, 0..1023       byte 2  height, 0..255
//   byte 3     signed pixel height, 0 and negatives included, at most 127
//   byte 4     bit 0 bold, bits 1-2 face
#include <array>
#include <cstdint>
#include <new>
#include <string>

#include "fuzz_support.h"
#include "formats/bitmap.h"
#include "base/errors.h"
#include "text/text_render.h"

namespace {

constexpr size_t kHeaderBytes = 5;
const std::array<const char*, 4> kFaces = {"Arial", "", "Courier New", "Times New Roman"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BeginInput();
  if (size < kHeaderBytes) return 0;
  const int width = (data[0] | (data[1] << 8)) % 1024;
  const int height = data[2];
  TTextStyle style;
  style.PixelHeight = static_cast<int8_t>(data[3]);
  style.Bold = (data[4] & 1) != 0;
  style.FaceName = kFaces[(data[4] >> 1) & 3];
  style.Color = 0x00FFF1F4u;
  TBitmap bmp(width, height, 0x00102030u);
  try {
    DrawCaption(bmp, style,
                std::string(reinterpret_cast<const char*>(data) + kHeaderBytes, size - kHeaderBytes));
  } catch (const EError&) {
    // A face or size the renderer refuses is reported, not a crash.
  } catch (const std::bad_alloc&) {
    // Past the memory budget: the program reports it naming the file.
  }
  if (bmp.Pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) __builtin_trap();
  return 0;
}
