// Whole-file reads for the loaders, which then parse from bytes. A file is
// opened without blocking and judged by what the opened descriptor is, so a
// FIFO, a device or a folder put where a data file belongs is refused before
// a byte is read, and a file cannot be swapped between the check and the read.
#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/errors.h"
#include "platform/file_stamps.h"
#include "platform/memory_budget.h"
#include "platform/paths.h"

namespace {

// Beside the errno values: the name is something other than a regular file.
constexpr int kNotRegular = -1;

[[noreturn]] void ThrowOpenError(int error) {
  switch (error) {
    case ENOENT: throw EError("File not found");
    case ENOTDIR: throw EError("Invalid filename");
    case EACCES:
    case EPERM:
    case EISDIR:
    case kNotRegular: throw EError("File access denied");
    default: throw EError("I/O error " + std::to_string(error));
  }
}

bool ParentExists(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  struct stat st{};
  return stat(path.substr(0, slash == 0 ? 1 : slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A regular file open for reading, or the error that kept it closed.
class TRegularFile {
public:
  explicit TRegularFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
    Fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0) {
      Error = errno;
      // A file that is not there yet counts as used: creating it changes the set.
      RecordFileStamp(StampFile(path));
      return;
    }
    struct stat st{};
    const bool stated = fstat(Fd, &st) == 0;
    // What the descriptor saw is what is read, so a later change is told apart.
    if (stated) RecordFileStamp(StampFromStat(path, st));
    if (!stated) {
      Fail(errno);
    } else if (!S_ISREG(st.st_mode)) {
      Fail(S_ISDIR(st.st_mode) ? EISDIR : kNotRegular);
    } else {
      Size = static_cast<uint64_t>(st.st_size);
      Id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }
  }
  ~TRegularFile() {
    if (Fd >= 0) close(Fd);
  }
  TRegularFile(const TRegularFile&) = delete;
  TRegularFile& operator=(const TRegularFile&) = delete;

  bool IsOpen() const { return Fd >= 0; }

  // Reads the size fstat gave, charged to the budget before it is allocated.
  // A file that turns out longer is being written to: that is a read error.
  bool ReadAll(std::string& bytes) {
    ChargeMemory(Size);
    bytes.resize(static_cast<size_t>(Size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ReadSome(bytes.data() + got, bytes.size() - got);
      if (n < 0) return false;
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    char more;
    const ssize_t n = ReadSome(&more, 1);
    if (n > 0) Error = EIO;
    return n == 0;
  }

  int Error = 0;
  uint64_t Size = 0;
  std::pair<uint64_t, uint64_t> Id;  // device, inode

private:
  void Fail(int error) {
    Error = error;
    close(Fd);
    Fd = -1;
  }

  ssize_t ReadSome(char* to, size_t count) {
    ssize_t n;
    do {
      n = read(Fd, to, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) Error = errno;
    return n;
  }

  int Fd = -1;
};

bool ReadNamed(TRegularFile& file, std::string& bytes, const std::string& name) {
  try {
    return file.ReadAll(bytes);
  } catch (const std::bad_alloc& e) {
    ThrowNotEnoughMemory(name, e);
  }
}

[[noreturn]] void ThrowReadError(const TRegularFile& file, const std::string& hostPath) {
  int error = file.Error;
  if (error == ENOENT && !ParentExists(hostPath)) error = ENOTDIR;
  ThrowOpenError(error);
}

TBitmapPtr DecodeBitmapFile(TRegularFile& file, TImageKind kind, const std::string& nameAsWritten) {
  try {
    std::string bytes;
    if (!file.ReadAll(bytes)) throw EError("Cannot open file " + nameAsWritten);
    return std::make_shared<TBitmap>(
        DecodeImage(kind, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  } catch (const std::bad_alloc& e) {
    ThrowNotEnoughMemory(nameAsWritten, e);
  }
}

}  // namespace

std::string ReadDataFile(const std::string& hostPath, const std::string& nameAsWritten) {
  TRegularFile file(hostPath);
  std::string bytes;
  if (file.IsOpen() && ReadNamed(file, bytes, nameAsWritten.empty() ? hostPath : nameAsWritten))
    return bytes;
  ThrowReadError(file, hostPath);
}

std::optional<std::string> ReadOptionalDataFile(const std::string& hostPath,
                                                const std::string& nameAsWritten) {
  TRegularFile file(hostPath);
  if (!file.IsOpen()) {
    switch (file.Error) {
      case ENOENT:
      case ENOTDIR:
      case EISDIR:
      case kNotRegular: return std::nullopt;
      default: ThrowReadError(file, hostPath);
    }
  }
  std::string bytes;
  if (ReadNamed(file, bytes, nameAsWritten)) return bytes;
  ThrowReadError(file, hostPath);
}

TBitmapPtr LoadBitmapFile(const std::string& nameAsWritten, TBitmapCache* cache) {
  if (nameAsWritten.empty()) throw EError("Cannot open file " + nameAsWritten);
  if (cache) {
    if (const auto hit = cache->ByName.find(nameAsWritten); hit != cache->ByName.end())
      return hit->second;
  }
  TRegularFile file(MapDataPath(nameAsWritten));
  if (!file.IsOpen()) throw EError("Cannot open file " + nameAsWritten);
  const TImageKind kind = ImageKindOfName(nameAsWritten);
  const TBitmapCache::TFileKey key{file.Id, kind};
  TBitmapPtr bitmap;
  if (cache) {
    if (const auto hit = cache->ByFile.find(key); hit != cache->ByFile.end()) bitmap = hit->second;
  }
  if (!bitmap) {
    bitmap = DecodeBitmapFile(file, kind, nameAsWritten);
    if (cache) cache->ByFile.emplace(key, bitmap);
  }
  if (cache) cache->ByName.emplace(nameAsWritten, bitmap);
  return bitmap;
}
