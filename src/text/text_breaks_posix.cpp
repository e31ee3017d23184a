// ICU is linked; the old rules stand in only where its data cannot load.
#include "text/system_breaks.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

namespace {

// ICU writes its status straight into the caller's int. Its calls do nothing when handed a status
// that is already a failure, so callers start from 0.
UErrorCode* Status(int* status) { return reinterpret_cast<UErrorCode*>(status); }
const UChar* Units(const char16_t* text) { return reinterpret_cast<const UChar*>(text); }

}  // namespace

// The lambdas capture nothing and so become plain function pointers. They fill TIcuCalls by
// position: their order must follow its fields. The table is built once, and the pointer stays
// valid and is never null here, so failures show in each call's status or result.
const TIcuCalls* IcuCalls() {
  static_assert(sizeof(UErrorCode) == sizeof(int));
  static const TIcuCalls calls{
      [](int kind, const char* locale, const char16_t* text, int32_t length, int* status) -> void* {
        return ubrk_open(static_cast<UBreakIteratorType>(kind), locale, Units(text), length,
                         Status(status));
      },
      [](void* breaks, const char16_t* text, int32_t length, int* status) {
        // ICU keeps a pointer to the text, not a copy: the units must outlive the iterator's use
        // of them, or be replaced by another SetText.
        ubrk_setText(static_cast<UBreakIterator*>(breaks), Units(text), length, Status(status));
      },
      [](void* breaks) { return ubrk_first(static_cast<UBreakIterator*>(breaks)); },
      [](void* breaks) { return ubrk_next(static_cast<UBreakIterator*>(breaks)); },
      [](void* breaks) { ubrk_close(static_cast<UBreakIterator*>(breaks)); },
      [](int* status) -> const void* { return unorm2_getNFCInstance(Status(status)); },
      [](const void* composer, const char16_t* text, int32_t length, char16_t* out, int32_t capacity,
         int* status) {
        // If the result doesn't fit, ICU returns the length it needs along with a failure status,
        // so the status must be checked before the length is used.
        return unorm2_normalize(static_cast<const UNormalizer2*>(composer), Units(text), length,
                                reinterpret_cast<UChar*>(out), capacity, Status(status));
      },
      [](const void* composer, const char16_t* text, int32_t length, int* status) -> int8_t {
        return unorm2_isNormalized(static_cast<const UNormalizer2*>(composer), Units(text), length,
                                   Status(status));
      },
      [](int property, const char* alias) {
        return u_getPropertyValueEnum(static_cast<UProperty>(property), alias);
      },
      [](int property, int32_t value, int choice) {
        return u_getPropertyValueName(static_cast<UProperty>(property), value,
                                      static_cast<UPropertyNameChoice>(choice));
      },
  };
  return &calls;
}

// A line starts at the first character after a run of spaces: "a  b" gives 0, 0, 0, 1, 1. Only
// U+0020 counts, not tabs. Empty text gives the single end flag.
std::vector<uint8_t> SystemLineBreaks(const std::u32string& text) {
  std::vector<uint8_t> flags(text.size() + 1, 0);
  flags[text.size()] = 1;
  for (size_t i = 1; i < text.size(); ++i)
    if (text[i - 1] == ' ' && text[i] != ' ') flags[i] = 1;
  return flags;
}

std::vector<uint8_t> SystemClusterStarts(const std::u32string& text) {
  // With every flag set, ComposeClusters sees clusters of one character and copies them unchanged;
  // the extra flag at the end stops its search.
  return std::vector<uint8_t>(text.size() + 1, 1);
}

std::u32string SystemCompose(const std::u32string& cluster) { return cluster; }

const char* SystemBreaksLibrary() { return "none"; }
