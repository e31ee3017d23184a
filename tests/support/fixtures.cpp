/*
 * Makes scratch folders, fills them with test files and reads results back. A TTempDir moves the
 * whole process into its folder, so relative names given to the writers land there while it lives.
 * WriteSilentWav builds its bytes in memory and leaves the disk to WriteFile; WriteBmp24 fills a
 * TBitmap and hands it to WriteBmp. Failed writes in WriteFile throw, so a test does not go on
 * without its file.
 */
#include "support/fixtures.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "os/image_file.h"
#include "os/os.h"

namespace fs = std::filesystem;

namespace {

// Little-endian fields of a file header.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first: 0x12345678 is written as 78 56 34 12.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Host paths are UTF-8 with "/" separators on every system, as the program
// takes and gives them; std::filesystem reads a narrow name in the system's
// code page on Windows, so names cross over as UTF-8 explicitly.
fs::path FsPath(const std::string& name) {
  return fs::path(std::u8string(name.begin(), name.end()));
}

std::string HostPath(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

TTempDir::TTempDir() {
  previous_ = HostPath(fs::current_path());
  // A name no other test process picks: ours by process id, then a counter.
  static int serial = 0;
  for (int tries = 0;; ++tries) {
    const fs::path candidate = fs::temp_directory_path() /
        ("menushell-test-" + std::to_string(OsProcessId()) + "-" + std::to_string(serial++));
    std::error_code error;
    // False without an exception when the name is taken, even by an old folder; the next try then
    // has a new serial number.
    if (fs::create_directory(candidate, error)) {
      path_ = HostPath(candidate);
      break;
    }
    if (tries > 1000) throw std::runtime_error("cannot create a temporary folder");
  }
  fs::current_path(FsPath(path_));
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  // Leaves the folder first, because Windows does not remove a current directory. The error codes
  // keep these calls from throwing out of a destructor.
  fs::current_path(FsPath(previous_), ignored);
  fs::remove_all(FsPath(path_), ignored);
}

void WriteFile(const std::string& name, const std::string& bytes) {
  const fs::path path = FsPath(name);
  // A bare file name has no parent to create.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

void WriteBmp24(const std::string& name, int w, int h, const TPixelFn& pixel) {
  TBitmap image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.Row(y)[x] = pixel(x, y);
  const fs::path path = FsPath(name);
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  WriteBmp(name, image);
}

void WriteBmp24(const std::string& name, int w, int h, uint32_t color) {
  WriteBmp24(name, w, h, [color](int, int) { return color; });
}

void WriteSilentWav(const std::string& name) {
  constexpr uint32_t kSamples = 800, kRate = 8000;
  std::string wav = "RIFF";
  // Counts everything after this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the data
  // chunk's header, and 800 samples of 2 bytes: 1636.
  Put32(wav, 36 + kSamples * 2);
  wav += "WAVEfmt ";
  Put32(wav, 16);
  Put16(wav, 1);  // PCM
  Put16(wav, 1);  // mono
  Put32(wav, kRate);
  // Bytes per second, then bytes per sample frame and bits per sample.
  Put32(wav, kRate * 2);
  Put16(wav, 2);
  Put16(wav, 16);
  wav += "data";
  Put32(wav, kSamples * 2);
  wav.append(kSamples * 2, '\0');
  WriteFile(name, wav);
}

std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Blank lines are kept: "a", CR LF, CR LF, "b" gives "a" and an empty line.
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}
