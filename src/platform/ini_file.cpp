// INI reading and in-place writing. Section and key names compare without
// regard to case, blanks around names and values are ignored, a value in
// matching quotes loses them, and lines starting with ';' are comments. The
// write-back relies on POSIX files: a synced temporary file renamed over the
// target, so that a kill at any moment leaves the old file or the new one.
#include "platform/ini_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/errors.h"
#include "platform/int_text.h"

namespace {

TBeforeReplaceHook gBeforeReplace = nullptr;

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string Unquote(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// "[name]" gives name; anything else gives false.
bool SectionName(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  const auto close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

bool KeyValue(const std::string& line, std::string& key, std::string& value) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  const auto eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Unquote(Trim(t.substr(eq + 1)));
  return true;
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

void SetBeforeReplaceHook(TBeforeReplaceHook hook) { gBeforeReplace = hook; }

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
  struct stat st{};
  if (stat(path_.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) readError_ = std::strerror(errno);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    readError_ = "not a regular file";
    return;
  }
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    readError_ = std::strerror(errno);
    return;
  }
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readError_ = std::strerror(errno);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (!readError_.empty()) return;
  if (bytes.find("\r\n") == std::string::npos && bytes.find('\n') != std::string::npos) eol_ = "\n";
  std::string current;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines_.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines_.push_back(current);
}

int TIniFile::FindSection(const std::string& section) const {
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (SectionName(lines_[i], name) && SameName(name, section)) return static_cast<int>(i);
  }
  return -1;
}

int TIniFile::FindKey(int sectionLine, const std::string& key) const {
  std::string name, value;
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
    if (SectionName(lines_[i], name)) break;
    if (KeyValue(lines_[i], name, value) && SameName(name, key)) return static_cast<int>(i);
  }
  return -1;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
  const int s = FindSection(section);
  if (s < 0) return fallback;
  const int k = FindKey(s, key);
  if (k < 0) return fallback;
  std::string name, value;
  KeyValue(lines_[static_cast<size_t>(k)], name, value);
  return value;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t fallback) const {
  return StrToIntDef(ReadString(section, key, ""), fallback);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const bool readsBack = Unquote(Trim(value)) == value;
  const std::string line = key + "=" + (readsBack ? value : "\"" + value + "\"");
  int s = FindSection(section);
  if (s < 0) {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + section + "]");
    lines_.push_back(line);
    return;
  }
  if (const int k = FindKey(s, key); k >= 0) {
    lines_[static_cast<size_t>(k)] = line;
    return;
  }
  // New keys go after the section's last key, before any blank lines that
  // separate it from the next section.
  size_t at = static_cast<size_t>(s) + 1;
  std::string name, v;
  for (size_t i = at; i < lines_.size() && !SectionName(lines_[i], name); ++i) {
    if (!Trim(lines_[i]).empty()) at = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::UpdateFile() const {
  const auto fail = [&] { throw EError("Unable to write to " + path_); };
  // What could not be read would be lost if it were replaced.
  if (!readError_.empty()) fail();
  const std::string target = ReplaceTarget(path_);
  struct stat old{};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !Replaceable(target, old)) fail();

  std::string bytes;
  for (const auto& line : lines_) bytes += line + eol_;
  const std::string temp = TemporaryName(target, getpid());
  unlink(temp.c_str());  // left by an earlier process that had our id
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
  if (fd < 0) fail();
  bool ok = WriteAll(fd, bytes) && (!exists || CopyOwnership(fd, old)) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && gBeforeReplace) gBeforeReplace(temp);
  if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    fail();
  }
  SyncFolder(DirName(target));
}

void TIniFile::RemoveStaleTemporaries(const std::string& path) {
  RemoveStaleIn(DirName(path), BaseName(path));
  const std::string target = ReplaceTarget(path);
  if (target != path) RemoveStaleIn(DirName(target), BaseName(target));
}
