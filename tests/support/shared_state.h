// One reset for all the program's shared state, so that every test starts
// from how the program starts, and a description of that state to prove it.
#pragma once

#include <string>

// Puts every piece of shared state back to how the program starts, room by
// room: each room's reset sits beside its globals. The seams in use are the
// one exception: TSeamsTest swaps them and puts them back itself.
void ResetSharedState();

// Every global of every room as "name=value" lines, one per value.
std::string DescribeSharedState();
