// Levenshtein distance over ASCII-folded names, cut off early: names are
// short and the lists small (menus, keys, files of one folder).
#include "formats/nearest_name.h"

#include <algorithm>

namespace {

// Finds the candidate closest to a name by comparing lower-cased copies. A match in all but case
// wins at once; otherwise one scan keeps the smallest edit distance and notes ties. The distance
// limit is one above the farthest accepted, so with farthest 2 a result of 3 means too far.
std::string Folded(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The distance, or `limit` when it is at least that.
size_t EditDistance(const std::string& a, const std::string& b, size_t limit) {
  const size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap >= limit) return limit;
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // One row serves for the whole table: row[j] still holds the value above, row[j - 1] is
    // already new, and diagonal saves the value above and to the left before it is overwritten.
    size_t diagonal = row[0];
    row[0] = i;
    size_t rowMin = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
      rowMin = std::min(rowMin, row[j]);
    }
    // Later rows cannot drop below this row's minimum, so the final distance would reach the limit
    // too.
    if (rowMin >= limit) return limit;
  }
  return std::min(row[b.size()], limit);
}

}  // namespace

std::string NearestName(const std::string& name, const std::vector<std::string>& names,
                        size_t farthest) {
  const std::string folded = Folded(name);
  for (const std::string& candidate : names) {
    if (Folded(candidate) == folded) return candidate;
  }
  std::string best;
  size_t bestDistance = farthest + 1;
  bool tie = false;
  for (const std::string& candidate : names) {
    // Skipping a repeat of the current best keeps a duplicate from counting as a tie.
    if (candidate.empty() || candidate == best) continue;
    const size_t d = EditDistance(folded, Folded(candidate), farthest + 1);
    if (d > farthest) continue;
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
      // A nearer name cancels a tie among farther ones: distances 2, 2, 1 give the third.
      tie = false;
    } else if (d == bestDistance) {
      tie = true;
    }
  }
  return tie ? "" : best;
}

std::string DidYouMean(const std::string& name, const std::vector<std::string>& names,
                       size_t farthest) {
  const std::string meant = NearestName(name, names, farthest);
  return meant.empty() ? "" : "; did you mean '" + meant + "'?";
}
