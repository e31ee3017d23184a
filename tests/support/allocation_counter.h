// Counts heap allocations made between start and stop, to show that a code
// path allocates nothing. The global operator new is replaced for the whole
// test binary, in allocation_counter.cpp.
#pragma once

void StartCountingAllocations();
long StopCountingAllocations();
