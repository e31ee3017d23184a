/*
 * Starts a program in a forked child, polls until it ends or runs out of time, then gathers its
 * exit status and output. The path to run is settled in the parent, before the fork; for a run as
 * user 65534 it leads to a cached copy. The child redirects its output, changes folder, gives up
 * its privileges and executes, in that order.
 */
#include "support/run_binary.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// User 65534 may not reach the built binary at all: a checkout below a folder
// of mode 700 (root's home, say) shuts it out. Runs as that user execute a
// copy in a folder of their own that everyone may enter, removed at exit.
class TReachableCopies {
public:
  ~TReachableCopies() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  // Copies each binary once and hands out the same path afterwards. On failure it returns the
  // original path.
  std::string CopyOf(const std::string& binary) {
    if (const auto it = copies_.find(binary); it != copies_.end()) return it->second;
    if (folder_.empty()) {
      std::string pattern = (fs::temp_directory_path() / "menushell_bin_XXXXXX").string();
      if (!mkdtemp(pattern.data())) return binary;
      folder_ = pattern;
      // mkdtemp creates the folder with mode 700, which would shut user 65534 out again.
      fs::permissions(folder_, fs::perms(0755));
    }
    // The numbered subfolder keeps binaries of the same name apart (0/, then 1/) and leaves the
    // file name unchanged.
    const fs::path copy = folder_ / std::to_string(copies_.size()) / fs::path(binary).filename();
    std::error_code error;
    fs::create_directories(copy.parent_path(), error);
    fs::permissions(copy.parent_path(), fs::perms(0755), error);
    fs::copy_file(binary, copy, fs::copy_options::overwrite_existing, error);
    fs::permissions(copy, fs::perms(0755), error);
    if (error) {
      ADD_FAILURE() << "cannot copy " << binary << " for user 65534: " << error.message();
      return binary;
    }
    return copies_[binary] = copy.string();
  }

private:
  fs::path folder_;
  std::map<std::string, std::string> copies_;
};

std::string BinaryToRun(const TRunOptions& options) {
  const std::string binary = options.binary.empty() ? MENUSHELL_BINARY : options.binary;
  if (!options.asNobody) return binary;
  static TReachableCopies copies;
  return copies.CopyOf(binary);
}

}  // namespace

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TRunResult RunBinary(const std::vector<std::string>& args, const fs::path& work,
                     const TRunOptions& options) {
  const fs::path out = work / "stdout.txt", err = work / "stderr.txt";
  // Made absolute here because the child may change folder before execv.
  const std::string binaryPath = fs::absolute(BinaryToRun(options)).string();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [name, value] : options.environment) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    // Opened before the folder and user change: a relative `work` still resolves, and user 65534
    // needs no write access to it.
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(125);
    // Groups go first, since after setuid the process may no longer change them.
    if (options.asNobody &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(126);
    const char* binary = binaryPath.c_str();
    std::vector<char*> argv{const_cast<char*>(binary)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary, argv.data());
    // Reached only when execv fails. _exit skips static destructors, so the child cannot remove
    // the parent's folder of copies.
    _exit(127);
  }
  const auto start = std::chrono::steady_clock::now();
  bool termed = false;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Checked about every 20 ms, so 50 ms means a signal at roughly 60; `termed` keeps it to one.
    if (options.termAfter.count() > 0 && !termed && elapsed >= options.termAfter) {
      kill(pid, SIGTERM);
      termed = true;
    }
    if (elapsed > std::chrono::seconds(20)) {
      kill(pid, SIGKILL);
      // Blocks until the killed child is collected; its status then reads as -1 below.
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the binary did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  TRunResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read only after the child has ended, when its output is complete.
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}
