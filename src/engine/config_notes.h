// What a start says of config.cfg's text before it goes on with what it
// reads: numbers with a unit, 0/1 keys given a word, keys it does not know
// or finds twice, keys it never reads for their section, and UTF-8 without
// its mark. Each note has its line; the values a run uses are unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ini_text.h"

struct TConfigNote {
  int32_t Line = 0;  // from 1; 0 for the file as a whole
  std::string Text;
  bool Info = false;  // only telling how the file is read, nothing wrong

  bool operator==(const TConfigNote&) const = default;
};

// The notes on a file's bytes and the INI text read from them, in line
// order.
std::vector<TConfigNote> NoteConfigProblems(std::string_view bytes, const TIniText& ini);

// The keys of [PARAMS] the program reads, as they are best written.
const std::vector<std::string>& ConfigKeys();
