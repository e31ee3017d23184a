// The menu script reader on arbitrary bytes, run in a scratch folder that
// holds a tiny image under each image name of the demo set.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "fuzz_support.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "base/errors.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteDemoImageStandIns(ScratchFolder());
  if (chdir(ScratchFolder().c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BeginInput();
  try {
    LoadMenusFromBytes(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const EError&) {
    // A script the reader rejects with a message is an ordinary outcome.
  } catch (const std::bad_alloc&) {
    // Past the memory budget: the program reports it naming the file.
  }
  Menus.clear();
  return 0;
}
