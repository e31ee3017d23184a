// Guards for tests of loaders fed hostile files: a memory budget small enough
// to reach without allocating gigabytes, and a child process with a deadline
// for calls that could block forever.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Sets the load-time memory budget with nothing charged, and restores the
// default (again with nothing charged) when it goes.
class TMemoryBudgetScope {
public:
  explicit TMemoryBudgetScope(uint64_t bytes);
  ~TMemoryBudgetScope();
  TMemoryBudgetScope(const TMemoryBudgetScope&) = delete;
  TMemoryBudgetScope& operator=(const TMemoryBudgetScope&) = delete;
};

// Runs body in a forked child that is killed after `seconds` and returns
// what body returned, or "(killed by signal N)" / "(exit status N)" when the
// child did not finish normally: a blocking call fails the test instead of
// hanging the run.
std::string RunInChild(const std::function<std::string()>& body, unsigned seconds = 10);
