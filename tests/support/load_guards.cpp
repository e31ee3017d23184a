/*
 * Bounds the memory and time a test may take. The budget and its charges are shared by the whole
 * process, so scopes do not nest: the inner one's end brings back the default, not the outer
 * value. RunInChild gets its result through a pipe, which the parent empties before it waits,
 * since a long result would otherwise block the child.
 */
#include "support/load_guards.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>

#include "base/memory_budget.h"

TMemoryBudgetScope::TMemoryBudgetScope(uint64_t bytes) {
  SetMemoryBudget(bytes);
  ClearMemoryCharges();
}

TMemoryBudgetScope::~TMemoryBudgetScope() {
  SetMemoryBudget(0);
  ClearMemoryCharges();
}

// A child process of our own is a fork; the tests that need it are POSIX-only.
#ifndef _WIN32
std::string RunInChild(const std::function<std::string()>& body, unsigned seconds) {
  int fds[2];
  if (pipe(fds) != 0) return "(no pipe)";
  const pid_t child = fork();
  if (child < 0) return "(no fork)";
  if (child == 0) {
    close(fds[0]);
    // The default action of SIGALRM ends the child, which the parent reports as a signal.
    alarm(seconds);
    const std::string result = body();
    size_t sent = 0;
    while (sent < result.size()) {
      const ssize_t n = write(fds[1], result.data() + sent, result.size() - sent);
      if (n <= 0) _exit(3);
      sent += static_cast<size_t>(n);
    }
    // Skips the exit handlers and stdio buffers inherited from the parent.
    _exit(0);
  }
  // While this copy stayed open, the read below would never meet the end of the pipe.
  close(fds[1]);
  std::string result;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return "(killed by signal " + std::to_string(WTERMSIG(status)) + ")";
  if (WEXITSTATUS(status) != 0) return "(exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  return result;
}
#endif
