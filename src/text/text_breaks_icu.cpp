// ICU works in UTF-16; positions are mapped back to characters.
#include "text/text_breaks.h"

#include <unicode/ubrk.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <memory>

namespace {

struct TUtf16 {
  std::u16string Units;
  std::vector<size_t> CharOf;  // per unit, and one past the end
};

TUtf16 ToUtf16(const std::u32string& text) {
  TUtf16 out;
  out.Units.reserve(text.size());
  out.CharOf.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      out.Units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.Units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      out.CharOf.push_back(i);
      out.CharOf.push_back(i);
    } else {
      out.Units.push_back(static_cast<char16_t>(c));
      out.CharOf.push_back(i);
    }
  }
  out.CharOf.push_back(text.size());
  return out;
}

struct TBreakClose {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
using TBreakHandle = std::unique_ptr<UBreakIterator, TBreakClose>;

// Opening an iterator loads its rules and dictionaries; each kind is opened
// once per thread and handed new text.
UBreakIterator* Iterator(UBreakIteratorType type) {
  thread_local TBreakHandle line, character;
  TBreakHandle& slot = type == UBRK_LINE ? line : character;
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    slot.reset(ubrk_open(type, "", nullptr, 0, &status));
    if (U_FAILURE(status)) slot.reset();
  }
  return slot.get();
}

// The boundaries ICU finds, as character flags; where ICU cannot help, every
// character boundary for clusters and none inside the text for lines.
std::vector<uint8_t> Boundaries(const std::u32string& text, UBreakIteratorType type) {
  std::vector<uint8_t> flags(text.size() + 1, 0);
  flags[text.size()] = 1;
  if (text.empty()) return flags;
  if (type == UBRK_CHARACTER) flags[0] = 1;
  const TUtf16 units = ToUtf16(text);
  UBreakIterator* it = Iterator(type);
  UErrorCode status = U_ZERO_ERROR;
  if (it) ubrk_setText(it, reinterpret_cast<const UChar*>(units.Units.data()),
                       static_cast<int32_t>(units.Units.size()), &status);
  if (!it || U_FAILURE(status)) {
    if (type == UBRK_CHARACTER) std::fill(flags.begin(), flags.end(), 1);
    return flags;
  }
  for (int32_t at = ubrk_first(it); at != UBRK_DONE; at = ubrk_next(it)) {
    if (at > 0) flags[units.CharOf[static_cast<size_t>(at)]] = 1;
  }
  // The text is not kept: the iterator must not point at it afterwards.
  ubrk_setText(it, nullptr, 0, &status);
  return flags;
}

}  // namespace

std::vector<uint8_t> LineBreaks(const std::u32string& text) { return Boundaries(text, UBRK_LINE); }

std::vector<uint8_t> ClusterStarts(const std::u32string& text) {
  return Boundaries(text, UBRK_CHARACTER);
}

std::u32string ComposeClusters(const std::u32string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status) || !nfc) return text;
  const std::vector<uint8_t> starts = ClusterStarts(text);
  std::u32string out;
  out.reserve(text.size());
  for (size_t start = 0; start < text.size();) {
    size_t end = start + 1;
    while (!starts[end]) ++end;
    const std::u32string cluster = text.substr(start, end - start);
    start = end;
    if (cluster.size() == 1) {
      out += cluster;
      continue;
    }
    const TUtf16 units = ToUtf16(cluster);
    // Composition can also reorder or expand a little; three times is more
    // than any cluster needs.
    std::u16string composed(units.Units.size() * 3 + 8, u'\0');
    status = U_ZERO_ERROR;
    const int32_t length = unorm2_normalize(
        nfc, reinterpret_cast<const UChar*>(units.Units.data()), static_cast<int32_t>(units.Units.size()),
        reinterpret_cast<UChar*>(composed.data()), static_cast<int32_t>(composed.size()), &status);
    if (U_FAILURE(status) || length < 0) {
      out += cluster;
      continue;
    }
    for (int32_t i = 0; i < length;) {
      UChar32 c;
      U16_NEXT(composed.data(), i, length, c);
      out += static_cast<char32_t>(c);
    }
  }
  return out;
}
