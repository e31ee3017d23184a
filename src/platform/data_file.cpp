// Whole-file reads for the loaders, which then parse from bytes.
#include "platform/data_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/bmp_reader.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

[[noreturn]] void ThrowOpenError(int error) {
  switch (error) {
    case ENOENT: throw EError("File not found");
    case ENOTDIR: throw EError("Invalid filename");
    case EACCES:
    case EPERM:
    case EISDIR: throw EError("File access denied");
    default: throw EError("I/O error " + std::to_string(error));
  }
}

bool ParentExists(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  struct stat st{};
  return stat(path.substr(0, slash == 0 ? 1 : slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads everything; false when the file cannot be opened or read.
bool ReadAll(const std::string& path, std::string& bytes, int& error) {
  struct stat st{};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = EISDIR;
    return false;
  }
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = errno;
    return false;
  }
  if (fstat(fileno(file.get()), &st) == 0 && st.st_size > 0)
    bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
  if (std::ferror(file.get())) {
    error = errno ? errno : EIO;
    return false;
  }
  return true;
}

}  // namespace

std::string ReadDataFile(const std::string& hostPath) {
  std::string bytes;
  int error = 0;
  if (ReadAll(hostPath, bytes, error)) return bytes;
  if (error == ENOENT && !ParentExists(hostPath)) error = ENOTDIR;
  ThrowOpenError(error);
}

bool IsRegularFile(const std::string& hostPath) {
  struct stat st{};
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TBitmapPtr LoadBitmapFile(const std::string& nameAsWritten, TBitmapCache* cache) {
  if (nameAsWritten.empty()) throw EError("Cannot open file " + nameAsWritten);
  const std::string path = MapDataPath(nameAsWritten);
  if (cache) {
    if (const auto hit = cache->find(path); hit != cache->end()) return hit->second;
  }
  std::string bytes;
  int error = 0;
  if (!ReadAll(path, bytes, error)) throw EError("Cannot open file " + nameAsWritten);
  auto bitmap = std::make_shared<TBitmap>(
      DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (cache) cache->emplace(path, bitmap);
  return bitmap;
}
