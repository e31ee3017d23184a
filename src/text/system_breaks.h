// Implemented in text_breaks_posix.cpp and text_breaks_win32.cpp, one per system.
// Inside the text room: what each system gives the line breaks, clusters
// and composition of text_breaks.cpp. ICU's calls where the system has ICU;
// else the system's own text library (Uniscribe on Windows) or, failing
// that, the old rules: lines break after blanks, every character is a
// cluster, nothing is composed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/icu_calls.h"

// The breaks and clusters where ICU is missing, as LineBreaks and
// ClusterStarts give them.
std::vector<uint8_t> SystemLineBreaks(const std::u32string& text);
std::vector<uint8_t> SystemClusterStarts(const std::u32string& text);
// One cluster composed where ICU is missing.
std::u32string SystemCompose(const std::u32string& cluster);
// The name of the system's own library, for TextBreaksLibrary.
const char* SystemBreaksLibrary();
