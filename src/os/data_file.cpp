// Whole-file reads for the loaders, which then parse from bytes. A file is
// opened without blocking and judged by what the opened descriptor is, so a
// FIFO, a device or a folder put where a data file belongs is refused before
// a byte is read, and a file cannot be swapped between the check and the read.
#include "os/data_file.h"

#include <cerrno>
#include <memory>

#include "base/errors.h"
#include "os/file_stamps.h"
#include "base/memory_budget.h"
#include "os/os.h"
#include "os/paths.h"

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
  return OsIsFolder(path.substr(0, slash == 0 ? 1 : slash));
}

// A regular file open for reading, or the error that kept it closed.
class TRegularFile {
public:
  explicit TRegularFile(const std::string& path) : file_(path) {
    if (!file_.IsOpen()) {
      Error = file_.Error();
      // A file that is not there yet counts as used: creating it changes the set.
      RecordFileStamp(StampFile(path));
      return;
    }
    // What the handle saw is what is read, so a later change is told apart.
    const TFileInfo& info = file_.Info();
    RecordFileStamp(StampFromInfo(path, info));
    if (info.Kind != TFileKind::Regular) {
      Error = info.Kind == TFileKind::Folder ? EISDIR : kNotRegular;
      file_.Close();
    } else {
      Size = info.Size;
      Id = {info.Device, info.Inode};
    }
  }

  bool IsOpen() const { return file_.IsOpen(); }

  // Reads the size the open saw, charged to the budget before it is allocated.
  // A file that turns out longer is being written to: that is a read error.
  bool ReadAll(std::string& bytes) {
    ChargeMemory(Size);
    bytes.resize(static_cast<size_t>(Size));
    size_t got = 0;
    while (got < bytes.size()) {
      const int64_t n = ReadSome(bytes.data() + got, bytes.size() - got);
      if (n < 0) return false;
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    char more;
    const int64_t n = ReadSome(&more, 1);
    if (n > 0) Error = EIO;
    return n == 0;
  }

  int Error = 0;
  uint64_t Size = 0;
  std::pair<uint64_t, uint64_t> Id;  // device, file number

private:
  int64_t ReadSome(char* to, size_t count) {
    const int64_t n = file_.Read(to, count);
    if (n < 0) Error = file_.Error();
    return n;
  }

  TOsFile file_;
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

TStampedFile ReadDataFileForEdit(const std::string& hostPath, const std::string& nameAsWritten) {
  // Taken before the read: a change that comes between the two only makes
  // the write refuse.
  TFileStamp stamp = StampFile(hostPath);
  return {ReadDataFile(hostPath, nameAsWritten), std::move(stamp)};
}

TFileStamp ReplaceDataFile(const TFileStamp& asRead, const std::string& bytes) {
  const std::string& path = asRead.Path;
  if (ChangedSince(asRead)) {
    throw EError(path + " was changed on disk since it was read: it is left as it is");
  }
  if (const int error = OsReplaceFile(path, bytes); error != 0) {
    throw EError("Unable to write to " + path + " (" + OsErrorText(error) + ")");
  }
  return StampFile(path);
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
