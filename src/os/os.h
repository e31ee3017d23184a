// The operating system in one small interface: what a path names, reading a
// file, listing a folder, replacing a file atomically, the executable's
// location, the current folder, starting programs. os_posix.cpp and
// os_win32.cpp implement it; no other file calls the system's file API.
// Host paths are UTF-8 with "/" separators on every system (Windows takes
// "/" as well as "\"); errors are errno values (ENOENT, ENOTDIR, EACCES...).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TShell;

enum class TFileKind { Missing, Regular, Folder, Other };

struct TFileInfo {
  TFileKind Kind = TFileKind::Missing;
  int Error = 0;  // why it is Missing: ENOENT, ENOTDIR, EACCES...
  // Device and file number tell one file apart from another whatever the
  // spelling of its name; times are nanoseconds.
  uint64_t Device = 0, Inode = 0, Size = 0;
  int64_t Modified = 0, StatusChanged = 0;
};

// What path names now, links followed.
TFileInfo OsFileInfo(const std::string& path);
inline bool OsIsRegularFile(const std::string& path) {
  return OsFileInfo(path).Kind == TFileKind::Regular;
}
inline bool OsIsFolder(const std::string& path) {
  return OsFileInfo(path).Kind == TFileKind::Folder;
}
inline bool OsExists(const std::string& path) {
  return OsFileInfo(path).Kind != TFileKind::Missing;
}

// Makes a folder (its parent must be there); 0, or the error code (errno
// values) when it cannot be made. A folder already there is no error.
int OsMakeFolder(const std::string& path);

// Removes a file; 0, or the error code (errno values).
int OsRemoveFile(const std::string& path);

// The names in a folder ("." and ".." left out); nullopt when it cannot be read.
std::optional<std::vector<std::string>> OsListFolder(const std::string& dir);

// A file open for reading. It is opened without waiting (a FIFO with no
// writer opens at once) and judged by what the open handle is, so a file
// cannot be swapped between the look and the read.
class TOsFile {
public:
  explicit TOsFile(const std::string& path);
  ~TOsFile();
  TOsFile(const TOsFile&) = delete;
  TOsFile& operator=(const TOsFile&) = delete;

  bool IsOpen() const { return handle_ != kClosed; }
  // The errno of the failed open or read.
  int Error() const { return error_; }
  // What the open handle names (Missing when the open failed).
  const TFileInfo& Info() const { return info_; }
  // Up to count bytes; 0 at the end, -1 on an error.
  int64_t Read(char* to, size_t count);
  void Close();

private:
  static constexpr intptr_t kClosed = -1;
  intptr_t handle_ = kClosed;
  int error_ = 0;
  TFileInfo info_;
};

// The text of an errno value.
std::string OsErrorText(int error);

// Replaces the file that path names (where its links lead) with bytes: a
// temporary file beside it, flushed to disk and renamed over the old one, so
// a crash leaves the old file or the new one. The old file's permissions carry
// over; a file its owner may not write is left alone. beforeReplace, when
// given, sees the temporary file's path just before the rename. Returns 0 or
// the errno of the failure.
int OsReplaceFile(const std::string& path, const std::string& bytes,
                  void (*beforeReplace)(const std::string& tempPath) = nullptr);
// Removes temporary files that an OsReplaceFile of this path left behind in a
// process that no longer runs.
void OsRemoveStaleTemporaries(const std::string& path);

// The running executable's full path.
std::string OsExecutablePath();
// The current folder, "" when it cannot be told.
std::string OsCurrentFolder();
bool OsSetCurrentFolder(const std::string& path);
// Whether path is absolute on this system ("/x"; "C:/x", "\\server\x").
bool OsIsAbsolutePath(const std::string& path);
// The process's id, for names no other process picks.
int OsProcessId();

// The system's way of opening what a menu names: a program starts, a
// document or URL opens in its application.
std::unique_ptr<TShell> OsMakeShell();
