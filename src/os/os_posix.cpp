// The operating-system seam on Linux and other POSIX systems. Replacing a
// file relies on POSIX files: a synced temporary file renamed over the
// target, then the folder synced, so that a kill at any moment leaves the old
// file or the new one.
#include "os/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "os/os_posix_shell.h"

namespace {

TFileInfo InfoFromStat(const struct stat& st) {
  TFileInfo info;
  info.Kind = S_ISREG(st.st_mode)   ? TFileKind::Regular
              : S_ISDIR(st.st_mode) ? TFileKind::Folder
                                    : TFileKind::Other;
  info.Device = static_cast<uint64_t>(st.st_dev);
  info.Inode = static_cast<uint64_t>(st.st_ino);
  info.Size = static_cast<uint64_t>(st.st_size);
#if defined(__APPLE__)
  info.Modified = int64_t{st.st_mtimespec.tv_sec} * 1000000000 + st.st_mtimespec.tv_nsec;
  info.StatusChanged = int64_t{st.st_ctimespec.tv_sec} * 1000000000 + st.st_ctimespec.tv_nsec;
#else
  info.Modified = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  info.StatusChanged = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
#endif
  return info;
}

std::string DirName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that a write replaces: where the path's symbolic links lead, even
// when the last one points at a file that does not exist yet.
std::string ReplaceTarget(const std::string& path) {
  if (char* resolved = realpath(path.c_str(), nullptr)) {
    std::string target = resolved;
    std::free(resolved);
    return target;
  }
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char link[PATH_MAX];
    const ssize_t size = readlink(current.c_str(), link, sizeof link - 1);
    if (size <= 0) break;
    const std::string next(link, static_cast<size_t>(size));
    current = next.front() == '/' ? next : DirName(current) + "/" + next;
  }
  return current;
}

std::string TemporaryName(const std::string& target, pid_t pid) {
  return target + ".tmp" + std::to_string(pid);
}

// The process id in "<base>.tmp<pid>", written as TemporaryName writes it;
// 0 for any other name.
pid_t TemporaryOwner(const std::string& name, const std::string& base) {
  const std::string prefix = base + ".tmp";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string digits = name.substr(prefix.size());
  if (digits.size() > 9 || digits.front() == '0') return 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  return static_cast<pid_t>(std::stol(digits));
}

void RemoveStaleIn(const std::string& dir, const std::string& base) {
  DIR* listing = opendir(dir.c_str());
  if (!listing) return;
  while (const dirent* entry = readdir(listing)) {
    const pid_t pid = TemporaryOwner(entry->d_name, base);
    if (pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string path = dir + "/" + entry->d_name;
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  }
  closedir(listing);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The rename is only durable once the folder that holds it is synced.
void SyncFolder(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Whether the old file may be replaced: its owner could write it. Root
// passes every permission check, so for root the owner's write bit decides.
bool Replaceable(const std::string& target, const struct stat& old) {
  if (!S_ISREG(old.st_mode)) return false;
  if (geteuid() == 0) return (old.st_mode & S_IWUSR) != 0;
  return faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// Gives the new file the old one's mode, and for root its owner and group
// (a chown after the chmod would clear set-id bits, so chown comes first).
bool CopyOwnership(int fd, const struct stat& old) {
  if (geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  return fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

TFileInfo OsFileInfo(const std::string& path) {
  struct stat st{};
  if (stat(path.empty() ? "." : path.c_str(), &st) != 0) {
    TFileInfo missing;
    missing.Error = errno;
    return missing;
  }
  return InfoFromStat(st);
}

int OsRemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

int OsMakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return 0;
  const int error = errno;
  return error == EEXIST && OsIsFolder(path) ? 0 : error;
}

std::optional<std::vector<std::string>> OsListFolder(const std::string& dir) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

TOsFile::TOsFile(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error_ = errno;
    info_.Error = error_;
    return;
  }
  handle_ = fd;
  struct stat st{};
  if (fstat(fd, &st) != 0) {
    error_ = errno;
    Close();
    return;
  }
  info_ = InfoFromStat(st);
}

TOsFile::~TOsFile() { Close(); }

void TOsFile::Close() {
  if (handle_ != kClosed) close(static_cast<int>(handle_));
  handle_ = kClosed;
}

int64_t TOsFile::Read(char* to, size_t count) {
  if (handle_ == kClosed) return -1;
  ssize_t n;
  do {
    n = read(static_cast<int>(handle_), to, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) error_ = errno;
  return n;
}

std::string OsErrorText(int error) { return std::strerror(error); }

int OsReplaceFile(const std::string& path, const std::string& bytes,
                  void (*beforeReplace)(const std::string& tempPath)) {
  const std::string target = ReplaceTarget(path);
  struct stat old{};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return EISDIR;
  if (exists && !Replaceable(target, old)) return EACCES;

  const std::string temp = TemporaryName(target, getpid());
  unlink(temp.c_str());  // left by an earlier process that had our id
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
  if (fd < 0) return errno;
  bool ok = WriteAll(fd, bytes) && (!exists || CopyOwnership(fd, old)) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && beforeReplace) beforeReplace(temp);
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return error != 0 ? error : EIO;
  }
  SyncFolder(DirName(target));
  return 0;
}

void OsRemoveStaleTemporaries(const std::string& path) {
  RemoveStaleIn(DirName(path), BaseName(path));
  const std::string target = ReplaceTarget(path);
  if (target != path) RemoveStaleIn(DirName(target), BaseName(target));
}

std::string OsExecutablePath() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "";
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string OsCurrentFolder() {
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return "";
  std::string dir(cwd);
  std::free(cwd);
  return dir;
}

bool OsSetCurrentFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

bool OsIsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

int OsProcessId() { return static_cast<int>(getpid()); }

std::unique_ptr<TShell> OsMakeShell() { return std::make_unique<TPosixShell>(); }
