// ICU from the system's icu.dll, which Windows has had since Windows 10
// version 1903. Without it, Uniscribe finds the breaks and cluster starts,
// item by item, as Windows' own text controls do, and the system's
// normaliser composes.
#include "text/system_breaks.h"

#include <windows.h>
#include <usp10.h>

#include <algorithm>
#include <type_traits>

namespace {

// Units and CharOf run in parallel, so whatever Windows reports per UTF-16 unit can be carried
// back to the character it came from. Both halves of a surrogate pair hold the same index.
struct TUtf16 {
  std::wstring Units;
  std::vector<size_t> CharOf;  // per unit, and one past the end
};

TUtf16 ToUtf16(const std::u32string& text) {
  TUtf16 out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // UTF-16 cannot carry these values. Replacing them instead of dropping them keeps every
    // character present, so indexes still match the caller's text.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: its top bits, 0x3D, give 0xD83D, and its low ten, 0x200,
      // give 0xDE00.
      out.Units.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.Units.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      out.CharOf.push_back(i);
      out.CharOf.push_back(i);
    } else {
      out.Units.push_back(static_cast<wchar_t>(c));
      out.CharOf.push_back(i);
    }
  }
  out.CharOf.push_back(text.size());
  return out;
}

// Each unit's attributes; empty when Uniscribe cannot tell.
std::vector<SCRIPT_LOGATTR> Attributes(const TUtf16& units) {
  const int length = static_cast<int>(units.Units.size());
  std::vector<SCRIPT_ITEM> items(static_cast<size_t>(length) + 1);
  int count = 0;
  while (true) {
    // One slot is held back from the count because ScriptItemize adds a closing item, whose
    // position marks where the last real item ends.
    const HRESULT result = ScriptItemize(units.Units.data(), length, static_cast<int>(items.size()) - 1,
                                         nullptr, nullptr, items.data(), &count);
    // The bound ends the retries: for 10 units the array grows from 11 to 22 to 44, and a further
    // failure gives up.
    if (result == E_OUTOFMEMORY && items.size() < static_cast<size_t>(length) * 2 + 16) {
      items.resize(items.size() * 2);
      continue;
    }
    if (FAILED(result)) return {};
    break;
  }
  std::vector<SCRIPT_LOGATTR> attributes(static_cast<size_t>(length));
  for (int i = 0; i < count; ++i) {
    const int start = items[static_cast<size_t>(i)].iCharPos;
    const int end = items[static_cast<size_t>(i) + 1].iCharPos;
    if (end <= start) continue;
    // Each item is broken with its own analysis, and its results land at its own offset, so
    // attributes stay in step with the whole text. One failed item discards them all.
    if (FAILED(ScriptBreak(units.Units.data() + start, end - start, &items[static_cast<size_t>(i)].a,
                           attributes.data() + start)))
      return {};
  }
  return attributes;
}

}  // namespace

const TIcuCalls* IcuCalls() {
  // The search runs once and its outcome is kept, null included. The library is not freed after
  // success, since the stored pointers lead into it.
  static const TIcuCalls* const calls = []() -> const TIcuCalls* {
    // Only the system's own copy: a file of that name beside the menu set
    // is never loaded.
    HMODULE icu = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!icu) return nullptr;
    static TIcuCalls found{};
    auto find = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
          reinterpret_cast<void*>(GetProcAddress(icu, name)));
      return slot != nullptr;
    };
    // All or nothing: the first name not found ends the search, and the partly filled table is not
    // handed out.
    const bool all = find(found.OpenBreaks, "ubrk_open") && find(found.SetText, "ubrk_setText") &&
                     find(found.First, "ubrk_first") && find(found.Next, "ubrk_next") &&
                     find(found.CloseBreaks, "ubrk_close") &&
                     find(found.Composer, "unorm2_getNFCInstance") &&
                     find(found.Compose, "unorm2_normalize") &&
                     find(found.IsComposed, "unorm2_isNormalized") &&
                     find(found.PropertyValue, "u_getPropertyValueEnum") &&
                     find(found.PropertyValueName, "u_getPropertyValueName");
    return all ? &found : nullptr;
  }();
  return calls;
}

// Entry i says whether a line may start at character i, and the entry past the end is set. If
// Uniscribe fails, that one is the only break.
std::vector<uint8_t> SystemLineBreaks(const std::u32string& text) {
  std::vector<uint8_t> flags(text.size() + 1, 0);
  flags[text.size()] = 1;
  if (text.empty()) return flags;
  const TUtf16 units = ToUtf16(text);
  const std::vector<SCRIPT_LOGATTR> attributes = Attributes(units);
  for (size_t u = 1; u < attributes.size(); ++u) {
    if (attributes[u].fSoftBreak) flags[units.CharOf[u]] = 1;
    // A line may start after blanks too.
    if (attributes[u - 1].fWhiteSpace && !attributes[u].fWhiteSpace) flags[units.CharOf[u]] = 1;
  }
  return flags;
}

std::vector<uint8_t> SystemClusterStarts(const std::u32string& text) {
  // Starting from all ones means that a failure leaves each character as its own cluster.
  std::vector<uint8_t> flags(text.size() + 1, 1);
  if (text.empty()) return flags;
  const TUtf16 units = ToUtf16(text);
  const std::vector<SCRIPT_LOGATTR> attributes = Attributes(units);
  if (attributes.empty()) return flags;
  std::fill(flags.begin(), flags.end(), 0);
  flags[0] = flags[text.size()] = 1;
  for (size_t u = 1; u < attributes.size(); ++u) {
    // The second half of a surrogate pair shares its character's index, so a stop there must not
    // mark that character as a start.
    if (attributes[u].fCharStop && units.CharOf[u] != units.CharOf[u - 1]) flags[units.CharOf[u]] = 1;
  }
  return flags;
}

std::u32string SystemCompose(const std::u32string& cluster) {
  const TUtf16 units = ToUtf16(cluster);
  // NFC lengthens UTF-16 text at most threefold.
  std::wstring composed(units.Units.size() * 3 + 8, L'\0');
  const int length = NormalizeString(NormalizationC, units.Units.data(),
                                     static_cast<int>(units.Units.size()), composed.data(),
                                     static_cast<int>(composed.size()));
  // On failure the caller gets its own characters back, without the U+FFFD replacements.
  if (length <= 0) return cluster;
  std::u32string out;
  for (int i = 0; i < length; ++i) {
    const char32_t unit = static_cast<char32_t>(composed[static_cast<size_t>(i)]);
    // A high half takes the next unit with it: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200,
    // which is U+1F600.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length) {
      const char32_t low = static_cast<char32_t>(composed[static_cast<size_t>(++i)]);
      out += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    } else {
      out += unit;
    }
  }
  return out;
}

const char* SystemBreaksLibrary() { return "Uniscribe"; }
