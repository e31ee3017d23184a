// Uniscribe finds the breaks and cluster starts, item by item, as Windows'
// own text controls do; the system's normaliser composes.
#include "text/text_breaks.h"

#include <windows.h>
#include <usp10.h>

namespace {

struct TUtf16 {
  std::wstring Units;
  std::vector<size_t> CharOf;  // per unit, and one past the end
};

TUtf16 ToUtf16(const std::u32string& text) {
  TUtf16 out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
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
    const HRESULT result = ScriptItemize(units.Units.data(), length, static_cast<int>(items.size()) - 1,
                                         nullptr, nullptr, items.data(), &count);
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
    if (FAILED(ScriptBreak(units.Units.data() + start, end - start, &items[static_cast<size_t>(i)].a,
                           attributes.data() + start)))
      return {};
  }
  return attributes;
}

}  // namespace

std::vector<uint8_t> LineBreaks(const std::u32string& text) {
  std::vector<uint8_t> flags(text.size() + 1, 0);
  flags[text.size()] = 1;
  if (text.empty()) return flags;
  const TUtf16 units = ToUtf16(text);
  const std::vector<SCRIPT_LOGATTR> attributes = Attributes(units);
  for (size_t u = 1; u < attributes.size(); ++u) {
    if (attributes[u].fSoftBreak) flags[units.CharOf[u]] = 1;
  }
  // Uniscribe marks a break before a space run's end only through the space:
  // a line may start after blanks too.
  for (size_t u = 1; u < attributes.size(); ++u) {
    if (attributes[u - 1].fWhiteSpace && !attributes[u].fWhiteSpace) flags[units.CharOf[u]] = 1;
  }
  return flags;
}

std::vector<uint8_t> ClusterStarts(const std::u32string& text) {
  std::vector<uint8_t> flags(text.size() + 1, 1);
  if (text.empty()) return flags;
  const TUtf16 units = ToUtf16(text);
  const std::vector<SCRIPT_LOGATTR> attributes = Attributes(units);
  if (attributes.empty()) return flags;
  std::fill(flags.begin(), flags.end(), 0);
  flags[0] = flags[text.size()] = 1;
  for (size_t u = 1; u < attributes.size(); ++u) {
    if (attributes[u].fCharStop && units.CharOf[u] != units.CharOf[u - 1]) flags[units.CharOf[u]] = 1;
  }
  return flags;
}

std::u32string ComposeClusters(const std::u32string& text) {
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
    std::wstring composed(units.Units.size() * 3 + 8, L'\0');
    const int length = NormalizeString(NormalizationC, units.Units.data(),
                                       static_cast<int>(units.Units.size()), composed.data(),
                                       static_cast<int>(composed.size()));
    if (length <= 0) {
      out += cluster;
      continue;
    }
    for (int i = 0; i < length; ++i) {
      const char32_t unit = static_cast<char32_t>(composed[static_cast<size_t>(i)]);
      if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length) {
        const char32_t low = static_cast<char32_t>(composed[static_cast<size_t>(++i)]);
        out += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      } else {
        out += unit;
      }
    }
  }
  return out;
}
