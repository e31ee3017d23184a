// Integer and colour text on arbitrary bytes.
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "formats/colors.h"
#include "base/errors.h"
#include "formats/int_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BeginInput();
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)ParseNumberToken(std::string_view(text));
  (void)StrToIntDef(text, -1);
  try {
    (void)StrToInt(text);
  } catch (const EError&) {
  } catch (const std::bad_alloc&) {
    // Past the memory budget: the program reports it naming the file.
  }
  try {
    (void)ColorToPixel(StringToColor(text));
  } catch (const EError&) {
  } catch (const std::bad_alloc&) {
    // Past the memory budget: the program reports it naming the file.
  }
  // Any 32-bit value can reach ColorToPixel from data, not only parsed ones.
  if (size >= 4) {
    uint32_t raw = 0;
    for (int i = 0; i < 4; ++i) raw |= uint32_t{data[i]} << (8 * i);
    (void)ColorToPixel(static_cast<TColor>(raw));
  }
  return 0;
}
