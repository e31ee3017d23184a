// posix_spawn with the child's state spelt out, because a process inherits
// ignored signals, the signal mask and every descriptor without close-on-exec.
// Each child is collected by a waiter of its own: only our pids, never
// waitpid(-1), so parts of the program that wait for their own children
// keep their exit statuses.
#include "os/os_posix_spawn.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>
#include <thread>

extern char** environ;

namespace {

// Children whose waiter could not be started; collected at the next start.
// They are the process's own, not state of a run: no reset forgets them, or
// they would never be collected.
std::mutex gUnwatchedLock;
std::vector<pid_t> gUnwatched;

void CollectUnwatched() {
  std::lock_guard<std::mutex> lock(gUnwatchedLock);
  std::erase_if(gUnwatched, [](pid_t pid) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

}  // namespace

void CollectInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(gUnwatchedLock);
    gUnwatched.push_back(pid);
  }
}

namespace {

// The attributes and file actions of one start, released on every path.
class TSpawnSetup {
public:
  TSpawnSetup() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;

  int Prepare() {
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID;
#if defined(__APPLE__)
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
    for (int fd = 0; fd <= 2; ++fd) {
      if (int e = posix_spawn_file_actions_addinherit_np(&actions_, fd)) return e;
    }
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    if (int e = posix_spawn_file_actions_addclosefrom_np(&actions_, 3)) return e;
#else
#error "no way to keep our descriptors out of a started program on this system"
#endif
    if (int e = posix_spawnattr_setsigdefault(&attr_, &all)) return e;
    if (int e = posix_spawnattr_setsigmask(&attr_, &none)) return e;
    return posix_spawnattr_setflags(&attr_, flags);
  }

  const posix_spawnattr_t* Attr() const { return &attr_; }
  const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

TSpawnResult SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                           bool searchPath, bool collected) {
  CollectUnwatched();
  TSpawnResult result;
  TSpawnSetup setup;
  if ((result.Error = setup.Prepare()) != 0) return result;

  std::vector<std::string> copies(args);
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int e = searchPath
                    ? posix_spawnp(&pid, program.c_str(), setup.Actions(), setup.Attr(),
                                   argv.data(), environ)
                    : posix_spawn(&pid, program.c_str(), setup.Actions(), setup.Attr(),
                                  argv.data(), environ);
  if (e != 0) {
    result.Error = e;
    return result;
  }
  result.Pid = pid;
  if (collected) CollectInBackground(pid);
  return result;
}

namespace {

// The process's state, process group and session from /proc/<pid>/stat;
// false when it is gone or unreadable. The name in parentheses may hold
// anything, so the fields are read after its last ')'.
bool ReadStat(const char* pid, char& state, long& group, long& session) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  const char* close = std::strrchr(text, ')');
  if (!close) return false;
  long parent = 0;
  return std::sscanf(close + 1, " %c %ld %ld %ld", &state, &parent, &group, &session) == 4;
}

// A process's arguments joined by blanks, or its kernel name in brackets
// (as ps shows one without arguments).
std::string CommandLine(const char* pid) {
  const std::string dir = std::string("/proc/") + pid;
  std::string line;
  if (const int fd = open((dir + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    char buffer[1024];
    ssize_t n = 0;
    while (line.size() < 4096 && (n = read(fd, buffer, sizeof buffer)) > 0)
      line.append(buffer, static_cast<size_t>(n));
    close(fd);
  }
  while (!line.empty() && line.back() == '\0') line.pop_back();
  for (char& c : line) {
    if (c == '\0' || c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  if (!line.empty()) return line;
  std::string name;
  if (const int fd = open((dir + "/comm").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    char buffer[64];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) name.assign(buffer, static_cast<size_t>(n));
    close(fd);
  }
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return "[" + name + "]";
}

}  // namespace

bool SessionRuns(pid_t session) {
  DIR* proc = opendir("/proc");
  if (!proc) {
    // No process table to read: the process group stands for the session.
    return kill(-session, 0) == 0 || errno == EPERM;
  }
  bool runs = false;
  while (const dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    char state = 0;
    long group = 0, sid = 0;
    if (!ReadStat(entry->d_name, state, group, sid)) continue;
    if ((sid == session || group == session) && state != 'Z' && state != 'X') {
      runs = true;
      break;
    }
  }
  closedir(proc);
  return runs;
}

std::vector<std::string> SessionProcesses(pid_t session) {
  std::vector<std::pair<long, std::string>> found;
  DIR* proc = opendir("/proc");
  if (!proc) return {};
  while (const dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    char state = 0;
    long group = 0, sid = 0;
    if (!ReadStat(entry->d_name, state, group, sid)) continue;
    if ((sid != session && group != session) || state == 'Z' || state == 'X') continue;
    found.emplace_back(std::strtol(entry->d_name, nullptr, 10), CommandLine(entry->d_name));
  }
  closedir(proc);
  std::sort(found.begin(), found.end());
  std::vector<std::string> listed;
  for (const auto& [pid, command] : found) listed.push_back(std::to_string(pid) + " (" + command + ")");
  return listed;
}
