// Where text may be split, by Unicode's own rules as ICU applies them: the
// ICU linked on Linux, the system's icu.dll on Windows. A Windows without
// it (before Windows 10 version 1903, or Wine) takes Uniscribe's breaks and
// clusters and the system's normaliser instead. Line breaks follow the line-breaking rules (no break before
// closing punctuation, between any two ideographs, between Thai, Lao, Khmer
// and Myanmar words by dictionary); clusters are what a reader takes for one
// character: a letter with its marks, an emoji with its modifiers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One flag per character and one past the end: set where a line may start
// (never at 0; always at the end). Text that holds no line break of its own.
std::vector<uint8_t> LineBreaks(const std::u32string& text);

// One flag per character and one past the end: set where a cluster starts
// (always at 0 and at the end of non-empty text).
std::vector<uint8_t> ClusterStarts(const std::u32string& text);

// The text with every cluster of more than one character composed (NFC),
// so that a letter and a separate accent become the letter the fonts have.
// A cluster of one character is left as written: composing a lone
// character only ever swaps it for a look-alike the author did not choose.
std::u32string ComposeClusters(const std::u32string& text);

// Which library gives the breaks: "ICU", or the stand-in where it is missing.
std::string TextBreaksLibrary();
