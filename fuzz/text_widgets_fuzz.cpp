// The text-widget file reader on arbitrary bytes, appending to one menu that
// has a background, so that "Transparent" captions copy from it.
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "fuzz_support.h"
#include "menu/line_reader.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "base/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BeginInput();
  Menus.assign(1, TMenus{});
  Menus[0].Name = "MainMenu";
  Menus[0].Background = std::make_shared<TBitmap>(64, 48, 0x00336699u);
  TLineReader reader(std::string(reinterpret_cast<const char*>(data), size));
  try {
    LoadTextWidgetsFrom(reader, 0);
  } catch (const EError&) {
    // Bad numbers, colours and oversized widgets are reported, not crashes.
  } catch (const std::bad_alloc&) {
    // Past the memory budget: the program reports it naming the file.
  }
  Menus.clear();
  return 0;
}
