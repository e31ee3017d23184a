// posix_spawn with the child's state spelt out, because a process inherits
// ignored signals, the signal mask and every descriptor without close-on-exec.
// Each child is collected by a waiter of its own: only our pids, never
// waitpid(-1), so parts of the program that wait for their own children
// keep their exit statuses.
#include "os/os_posix_spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <system_error>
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

void Watch(pid_t pid) {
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
                           bool searchPath) {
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
  Watch(pid);
  return result;
}
