// Runs the real binary headless (offscreen video, dummy audio) in a child
// process, as a user would: its exit status and what it printed.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct TRunResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string out, err;
};

struct TRunOptions {
  // Sends SIGTERM after this long (0: never); the run is given up with
  // SIGKILL and a test failure after 20 seconds.
  std::chrono::milliseconds termAfter{0};
  // Runs as user and group 65534 (needs root).
  bool asNobody = false;
  // Another binary than the one built (an installed copy, say).
  std::string binary{};
  // The current folder of the run; empty: the test's own.
  std::filesystem::path folder{};
  // Set in the child after the headless defaults; an empty value unsets.
  std::vector<std::pair<std::string, std::string>> environment = {};
};

// stdout and stderr go to files in `work`.
TRunResult RunBinary(const std::vector<std::string>& args, const std::filesystem::path& work,
                     const TRunOptions& options = {});

// A file's whole content ("" when it cannot be read).
std::string Slurp(const std::filesystem::path& path);
