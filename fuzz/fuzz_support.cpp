// Scratch folder and stand-in images for the fuzz targets.
#include "fuzz_support.h"

#include "os/image_file.h"
#include "base/memory_budget.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct TScratch {
  std::string Path;
  TScratch() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so it needs this
    // writable string, which then holds the real path.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/menushell-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    Path = pattern;
  }
  ~TScratch() {
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the process.
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
};

}  // namespace

const std::string& ScratchFolder() {
  // Built on the first call and shared by later ones; its destructor runs at normal exit.
  static TScratch scratch;
  return scratch.Path;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

std::string TinyBmp() {
  TBitmap image(2, 2);
  for (int y = 0; y < 2; ++y) {
    image.Row(y)[0] = 0x302010;
    image.Row(y)[1] = 0x605040;
  }
  return EncodeBmp(image);
}

const std::string& DemoFolder() {
  static const std::string folder = MENUSHELL_DEMO_DIR;
  return folder;
}

void WriteDemoImageStandIns(const std::string& folder) {
  std::error_code error;
  // If the folder cannot be opened, the loop is empty and nothing is written.
  for (const auto& entry : fs::directory_iterator(DemoFolder(), error)) {
    // Case-sensitive: a name ending in .BMP is skipped.
    if (entry.path().extension() == ".bmp")
      WriteBytes(folder + "/" + entry.path().filename().string(), TinyBmp());
  }
}

void BeginInput() {
  SetMemoryBudget(uint64_t{256} << 20);
  // Inputs share one process, so earlier charges would otherwise count against this one.
  ClearMemoryCharges();
}
