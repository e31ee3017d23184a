// The menu set check on an arbitrary script: the load that reads on past bad
// images, reads strictly to the end of each file and keeps every line, then
// the warnings pass over whatever it loaded. Run in a scratch folder that
// holds a tiny image under each image name of the demo set and the demo's
// text-widget files.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/config.h"
#include "fuzz_support.h"
#include "menu/check.h"
#include "menu/loaders.h"
#include "base/memory_budget.h"

namespace {

// Music and fonts are the libraries' business, not the checker's.
class TNoProbe final : public TMediaProbe {
public:
  std::string MusicProblem(const std::string&) override { return ""; }
  std::string FaceStandIn(const std::string&) override { return ""; }
  std::vector<TMissingScript> ScriptsNoFontHas(const std::string&, const std::string&) override {
    return {};
  }
  TCaptionFit CaptionFit(const TCaptionBox&, const std::string&) override { return {}; }
};

class TNoSink final : public TDiagnosticSink {
public:
  void Report(TDiagnostic) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteDemoImageStandIns(ScratchFolder());
  std::error_code ignored;
  std::filesystem::copy(DemoFolder() + "/data", ScratchFolder() + "/data",
                        ignored);
  if (chdir(ScratchFolder().c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BeginInput();
  WriteBytes("menus.dat", std::string(reinterpret_cast<const char*>(data), size));
  Config.MenuFileName = "menus.dat";
  TMenuSet set;
  TNoSink sink;
  TNoProbe probe;
  // With a sink nothing is thrown: every problem is a diagnostic.
  LoadMenuSet(set, &sink);
  WarnAboutMenuSet(set, 640, 480, probe, sink);
  return 0;
}
