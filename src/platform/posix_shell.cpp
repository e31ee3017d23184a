// The argument reaches the new process as one argv entry, never through a
// command interpreter, so text in a menu file cannot add commands of its own.
#include "platform/posix_shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/paths.h"

extern char** environ;

void TPosixShell::Open(const std::string& file) {
  // Children are reaped by the system, not waited for.
  std::signal(SIGCHLD, SIG_IGN);
  const std::string mapped = MapDataPath(file);
  struct stat st{};
  const bool executable = stat(mapped.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                          access(mapped.c_str(), X_OK) == 0;
  std::string target = executable ? mapped : (stat(mapped.c_str(), &st) == 0 ? mapped : file);
  if (executable && target.find('/') == std::string::npos) target = "./" + target;
  std::string opener = "xdg-open";
  char* argvOpen[] = {opener.data(), target.data(), nullptr};
  char* argvRun[] = {target.data(), nullptr};
  pid_t pid = 0;
  if (executable) posix_spawn(&pid, target.c_str(), nullptr, nullptr, argvRun, environ);
  else posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argvOpen, environ);
}
