// The BMP decoder on arbitrary bytes.
#include <cstdint>
#include <new>

#include "fuzz_support.h"
#include "platform/bmp_reader.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BeginInput();
  try {
    const TBitmap bmp = DecodeBmp(data, size);
    // Every pixel of what came back must be there to read.
    volatile uint32_t sum = 0;
    for (const uint32_t p : bmp.Pixels) sum = sum + p;
    if (bmp.Pixels.size() != static_cast<size_t>(bmp.Width) * static_cast<size_t>(bmp.Height))
      __builtin_trap();
  } catch (const EError&) {
    // "Bitmap image is not valid" is the decoder's answer to bad input.
  } catch (const std::bad_alloc&) {
    // Past the memory budget: the program reports it naming the file.
  }
  return 0;
}
