// One counter for the whole load; loads run on one thread, but the counter is
// atomic so that a charge from anywhere is never lost.
#include "base/memory_budget.h"

#include <algorithm>
#include <atomic>

#include "base/errors.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kMaxBudget = uint64_t{2} << 30;

std::atomic<uint64_t> gBudget{0};  // 0: the default
std::atomic<uint64_t> gCharged{0};

// The machine's memory in bytes; 0 when unknown.
uint64_t PhysicalMemory() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
#else
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
#endif
}

}  // namespace

uint64_t DefaultMemoryBudget() {
  // A fact of the machine, worked out once; no reset needs it back.
  static const uint64_t budget = [] {
    const uint64_t memory = PhysicalMemory();
    return memory == 0 ? kMaxBudget : std::min(memory / 4, kMaxBudget);
  }();
  return budget;
}

uint64_t MemoryBudget() {
  const uint64_t set = gBudget.load();
  return set != 0 ? set : DefaultMemoryBudget();
}

void SetMemoryBudget(uint64_t bytes) { gBudget = bytes; }

void ClearMemoryCharges() { gCharged = 0; }

uint64_t MemoryCharged() { return gCharged.load(); }

void ChargeMemory(uint64_t bytes) {
  const uint64_t budget = MemoryBudget();
  uint64_t charged = gCharged.load();
  do {
    if (bytes > budget || charged > budget - bytes) throw EMemoryBudget();
  } while (!gCharged.compare_exchange_weak(charged, charged + bytes));
}

void ResetBaseState() {
  gBudget = 0;
  gCharged = 0;
}

std::string DescribeBaseState() {
  return "base.MemoryBudgetSet=" + std::to_string(gBudget.load()) + "\n" +
         "base.MemoryCharged=" + std::to_string(gCharged.load()) + "\n";
}

void ThrowNotEnoughMemory(const std::string& nameAsWritten, const std::bad_alloc& cause) {
  // Past the budget the set needs more than all of it; when the allocator
  // gave out first, more than what was loaded up to then.
  const bool overBudget = dynamic_cast<const EMemoryBudget*>(&cause) != nullptr;
  const uint64_t mib = (overBudget ? MemoryBudget() : MemoryCharged()) / kMiB;
  throw EError("Not enough memory to load " + nameAsWritten + ": the menu set needs more than " +
               std::to_string(mib) + " MiB");
}
