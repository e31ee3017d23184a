// The name a misspelt one was likely meant as, among the names that exist:
// what a "did you mean" suggests.
#pragma once

#include <string>
#include <vector>

// One that differs only in ASCII letter case, else the single nearest within
// `farthest` edits (letter case ignored); "" when there is none, or when two
// are equally near.
std::string NearestName(const std::string& name, const std::vector<std::string>& names,
                        size_t farthest = 2);

// "; did you mean 'NAME'?" for the nearest name, or "" when there is none.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& names,
                       size_t farthest = 2);
