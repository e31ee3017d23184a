// Scratch folder and stand-in images for the fuzz targets.
#include "fuzz_support.h"

#include "platform/memory_budget.h"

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
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/menushell-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    Path = pattern;
  }
  ~TScratch() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
};

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

const std::string& ScratchFolder() {
  static TScratch scratch;
  return scratch.Path;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

std::string TinyBmp() {
  constexpr uint32_t kStride = 8, kPixels = kStride * 2;  // 2 pixels of 3 bytes, padded to 4
  std::string b = "BM";
  PutLe(b, 54 + kPixels, 4);
  PutLe(b, 0, 4);
  PutLe(b, 54, 4);
  for (uint32_t v : {40u, 2u, 2u}) PutLe(b, v, 4);
  PutLe(b, 1, 2);
  PutLe(b, 24, 2);
  for (uint32_t v : {0u, kPixels, 2835u, 2835u, 0u, 0u}) PutLe(b, v, 4);
  const std::string row = std::string("\x10\x20\x30\x40\x50\x60", 6) + std::string(2, '\0');
  return b + row + row;
}

void WriteDemoImageStandIns(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(MENUSHELL_DEMO_DIR, error)) {
    if (entry.path().extension() == ".bmp")
      WriteBytes(folder + "/" + entry.path().filename().string(), TinyBmp());
  }
}

void BeginInput() {
  SetMemoryBudget(uint64_t{256} << 20);
  ClearMemoryCharges();
}
