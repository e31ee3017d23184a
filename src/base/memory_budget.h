// The load-time memory budget: every file read, image decoded and caption
// rendered while a menu set loads is charged here before it is allocated, so
// that a few hostile bytes cannot take the machine's memory. Memory released
// later is not credited back.
#pragma once

#include <cstdint>
#include <new>
#include <string>

// Raised when a charge would pass the budget. It is a bad_alloc, so the one
// handler that turns an allocation failure into a message handles both.
class EMemoryBudget : public std::bad_alloc {
public:
  const char* what() const noexcept override { return "memory budget exceeded"; }
};

// A quarter of physical memory, at most 2 GiB.
uint64_t DefaultMemoryBudget();

uint64_t MemoryBudget();
// Replaces the budget (tests use small ones); 0 restores the default.
void SetMemoryBudget(uint64_t bytes);

// A new load starts with nothing charged.
void ClearMemoryCharges();
uint64_t MemoryCharged();

// Charges bytes about to be allocated; throws EMemoryBudget past the budget.
void ChargeMemory(uint64_t bytes);

// Ends a load that ran out of memory with a message naming the file:
// "Not enough memory to load <name>: the menu set needs more than <N> MiB".
[[noreturn]] void ThrowNotEnoughMemory(const std::string& nameAsWritten, const std::bad_alloc& cause);

// The budget set and the charges are this room's shared state: back to the
// default budget with nothing charged, as a process starts. A global added
// to this room belongs in this reset and in DescribeBaseState.
void ResetBaseState();
// This room's globals as "name=value" lines, so that a test can tell them
// from a fresh process's.
std::string DescribeBaseState();
