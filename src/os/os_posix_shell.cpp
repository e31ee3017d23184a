// The argument reaches the new process as one argv entry, never through a
// command interpreter, so text in a menu file cannot add commands of its own.
// Only files that really are programs run directly: on FAT, exFAT and NTFS
// sticks every file carries the execute bit. A program without it is told,
// not handed to the opener.
#include "os/os_posix_shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "os/paths.h"
#include "seams/seams.h"
#include "os/os_posix_spawn.h"

namespace {

#if defined(__APPLE__)
constexpr const char* kDesktopOpener = "open";
#else
constexpr const char* kDesktopOpener = "xdg-open";
#endif

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

bool IsRegularFile(const std::string& path, struct stat& st) {
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// What a file is by its first bytes: an ELF binary or a "#!" script is meant
// to run, whatever its permissions say; anything else is a document.
enum class TFileKind { Document, Program, Unreadable };

TFileKind KindOf(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return TFileKind::Unreadable;
  char head[4] = {};
  const ssize_t n = read(fd, head, sizeof head);
  close(fd);
  if (n >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) return TFileKind::Program;
  return n >= 2 && head[0] == '#' && head[1] == '!' ? TFileKind::Program : TFileKind::Document;
}

// A name for the shell line that gives the run bit back: as it lies below
// the menu set folder, quoted when the shell would split or expand it.
std::string ShellWord(std::string path) {
  if (path.starts_with("./")) path.erase(0, 2);
  if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                             "0123456789._-/+,@%:") == std::string::npos &&
      !path.starts_with("-"))
    return path;
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return (path.starts_with("-") ? "./" : "") + quoted + "'";
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return path;
  std::string dir(cwd);
  std::free(cwd);
  if (path == ".") return dir;
  return (dir == "/" ? dir : dir + "/") + (path.starts_with("./") ? path.substr(2) : path);
}

bool HasSeparator(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos;
}

// The Windows shell finds a bare program name on the search path.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    // An empty entry would mean the current directory, which is the menu
    // set and was looked at already.
    if (!dir.empty()) {
      const std::string candidate = Absolute(std::string(dir) + "/" + name);
      struct stat st{};
      if (IsRegularFile(candidate, st) && IsExecutable(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) return "";
    rest.remove_prefix(colon + 1);
  }
}

// opener: the program is the desktop's opener, not the file's own program;
// when it is not there, the file is not what is missing.
pid_t Spawn(const std::string& file, const std::string& program,
            const std::vector<std::string>& args, bool searchPath, bool collected,
            bool opener = false) {
  const TSpawnResult r = SpawnDetached(program, args, searchPath, collected);
  if (r.Pid == 0 && opener && (r.Error == ENOENT || r.Error == ENOTDIR)) {
    WriteStderrLine("cannot open " + Quoted(file) + ": the opener " + program +
                    " is missing (it is not installed, or not on PATH)");
  } else if (r.Pid == 0) {
    WriteStderrLine("cannot start " + Quoted(file) + " (" + program + "): " + std::strerror(r.Error));
  }
  return r.Pid;
}

// A started program and its session. Its own exit is collected here, at a
// look; let go of while it runs, it is collected in the background.
class TPosixLaunched final : public TLaunched {
public:
  explicit TPosixLaunched(pid_t pid) : pid_(pid) {}
  ~TPosixLaunched() override {
    if (!collected_) CollectInBackground(pid_);
  }
  TPosixLaunched(const TPosixLaunched&) = delete;
  TPosixLaunched& operator=(const TPosixLaunched&) = delete;

  bool Running() override { return !ProgramEnded() || SessionRuns(pid_); }
  bool ProgramEnded() override {
    if (!collected_) {
      const pid_t r = waitpid(pid_, nullptr, WNOHANG);
      collected_ = r == pid_ || (r < 0 && errno == ECHILD);
    }
    return collected_;
  }
  std::vector<std::string> Others() override { return SessionProcesses(pid_); }

private:
  pid_t pid_;
  bool collected_ = false;
};

}  // namespace

TPosixShell::TPosixShell(std::string opener) : opener_(std::move(opener)) {}

std::string TPosixShell::Opener() const {
  if (!opener_.empty()) return opener_;
  const char* fromEnvironment = std::getenv("MENUSHELL_OPENER");
  return fromEnvironment && *fromEnvironment ? fromEnvironment : kDesktopOpener;
}

void TPosixShell::Open(const std::string& file) { Start(file); }

std::unique_ptr<TLaunched> TPosixShell::Launch(const std::string& file) {
  const pid_t pid = Start(file, false);
  if (pid == 0) return nullptr;
  return std::make_unique<TPosixLaunched>(pid);
}

pid_t TPosixShell::Start(const std::string& file, bool collected) {
  if (file.empty()) {
    WriteStderrLine("nothing to open: the command names no file");
    return 0;
  }
  const auto openWith = [&](const std::string& target) {
    const std::string opener = Opener();
    return Spawn(file, opener, {opener, target}, true, collected, true);
  };

  const std::string mapped = MapDataPath(file);
  struct stat st{};
  if (IsRegularFile(mapped, st)) {
    const std::string path = Absolute(mapped);
    // A file we may run but not read is left to the kernel to judge.
    const TFileKind kind = KindOf(path);
    const bool runnable = IsExecutable(path);
    if (runnable && kind != TFileKind::Document) return Spawn(file, path, {path}, false, collected);
    // A program that lost its run bit (copied from a FAT stick, unpacked
    // from an archive) is not a document: the opener would only show its
    // text, or nothing at all.
    if (kind == TFileKind::Program) {
      if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) {
        WriteStderrLine("cannot run " + Quoted(file) + ": it is not executable (chmod +x " +
                        ShellWord(mapped) + ")");
      } else {
        WriteStderrLine("cannot run " + Quoted(file) +
                        ": it may not be run here (its permissions, or a file system "
                        "mounted noexec)");
      }
      return 0;
    }
    return openWith(path);
  }
  // A folder opens in the file manager, as the Windows shell does.
  if (stat(mapped.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return openWith(Absolute(mapped));
  if (!HasSeparator(file)) {
    const std::string program = FindOnPath(file);
    if (!program.empty()) return Spawn(file, program, {program}, false, collected);
  }
  if (IsUrl(file)) return openWith(file);
  WriteStderrLine("cannot open " + Quoted(file) + ": no such file or program");
  return 0;
}
