// config.cfg on arbitrary bytes: the configuration read from it, then written
// back into it, the way a run starts and ends.
#include <cstdint>
#include <new>
#include <string>

#include "engine/config.h"
#include "fuzz_support.h"
#include "base/errors.h"
#include "os/paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetExeDir(ScratchFolder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BeginInput();
  WriteBytes(ScratchFolder() + "/config.cfg", std::string(reinterpret_cast<const char*>(data), size));
  Config = TConfig{};
  try {
    LoadConfig("config.cfg");
    SaveConfig("config.cfg");
    LoadConfig("config.cfg");
  } catch (const EError&) {
    // "Unable to write to %s" is a reported error, not a fault.
  } catch (const std::bad_alloc&) {
    // Past the memory budget: the program reports it naming the file.
  }
  return 0;
}
