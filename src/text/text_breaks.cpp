// ICU works in UTF-16; positions are mapped back to characters.
#include "text/text_breaks.h"

#include <algorithm>
#include <memory>

#include "text/system_breaks.h"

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

std::u32string FromUtf16(const char16_t* units, size_t length) {
  std::u32string out;
  for (size_t i = 0; i < length; ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      out += 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else {
      out += unit;
    }
  }
  return out;
}

// An ICU break iterator of one kind, opened once per thread (opening one
// loads its rules and dictionaries) and handed each text in turn.
class TIterator {
public:
  explicit TIterator(int kind) {
    if (!Icu) return;
    int status = 0;
    Breaks = Icu->OpenBreaks(kind, "", nullptr, 0, &status);
    if (status > 0) Breaks = nullptr;
  }
  ~TIterator() {
    if (Breaks) Icu->CloseBreaks(Breaks);
  }
  TIterator(const TIterator&) = delete;
  TIterator& operator=(const TIterator&) = delete;

  // Character flags of the boundaries ICU finds, or empty.
  std::vector<uint8_t> Boundaries(const std::u32string& text, bool atStart) {
    if (!Breaks) return {};
    std::vector<uint8_t> flags(text.size() + 1, 0);
    flags[text.size()] = 1;
    if (text.empty()) return flags;
    flags[0] = atStart ? 1 : 0;
    const TUtf16 units = ToUtf16(text);
    int status = 0;
    Icu->SetText(Breaks, units.Units.data(), static_cast<int32_t>(units.Units.size()), &status);
    if (status > 0) return {};
    for (int32_t at = Icu->First(Breaks); at != kIcuDone; at = Icu->Next(Breaks)) {
      if (at > 0 && static_cast<size_t>(at) < units.CharOf.size()) flags[units.CharOf[static_cast<size_t>(at)]] = 1;
    }
    // The text is not kept: the iterator must not point at it afterwards.
    static const char16_t kNone[1] = {0};
    Icu->SetText(Breaks, kNone, 0, &status);
    return flags;
  }

private:
  const TIcuCalls* Icu = IcuCalls();
  void* Breaks = nullptr;
};

TIterator& LineIterator() {
  thread_local TIterator iterator(kIcuLineBreaks);
  return iterator;
}

TIterator& ClusterIterator() {
  thread_local TIterator iterator(kIcuCharacterBreaks);
  return iterator;
}

std::u32string Compose(const std::u32string& cluster) {
  const TIcuCalls* icu = IcuCalls();
  int status = 0;
  const void* composer = icu ? icu->Composer(&status) : nullptr;
  if (!composer || status > 0) return SystemCompose(cluster);
  const TUtf16 units = ToUtf16(cluster);
  // Composition can also reorder or expand a little; three times is more
  // than any cluster needs.
  std::u16string composed(units.Units.size() * 3 + 8, u'\0');
  const int32_t length =
      icu->Compose(composer, units.Units.data(), static_cast<int32_t>(units.Units.size()),
                   composed.data(), static_cast<int32_t>(composed.size()), &status);
  if (status > 0 || length < 0 || static_cast<size_t>(length) > composed.size()) return cluster;
  return FromUtf16(composed.data(), static_cast<size_t>(length));
}

// Most text is composed as written: one quick look at the whole of it
// spares finding its clusters.
bool Composed(const std::u32string& text) {
  const TIcuCalls* icu = IcuCalls();
  int status = 0;
  const void* composer = icu ? icu->Composer(&status) : nullptr;
  if (!composer || status > 0) return false;
  const TUtf16 units = ToUtf16(text);
  const int8_t composed =
      icu->IsComposed(composer, units.Units.data(), static_cast<int32_t>(units.Units.size()), &status);
  return status <= 0 && composed != 0;
}

}  // namespace

std::vector<uint8_t> LineBreaks(const std::u32string& text) {
  std::vector<uint8_t> flags = LineIterator().Boundaries(text, false);
  return flags.empty() ? SystemLineBreaks(text) : flags;
}

std::vector<uint8_t> ClusterStarts(const std::u32string& text) {
  std::vector<uint8_t> flags = ClusterIterator().Boundaries(text, true);
  return flags.empty() ? SystemClusterStarts(text) : flags;
}


std::u32string ComposeClusters(const std::u32string& text) {
  if (Composed(text)) return text;
  const std::vector<uint8_t> starts = ClusterStarts(text);
  std::u32string out;
  out.reserve(text.size());
  for (size_t start = 0; start < text.size();) {
    size_t end = start + 1;
    while (!starts[end]) ++end;
    const std::u32string cluster = text.substr(start, end - start);
    out += cluster.size() == 1 ? cluster : Compose(cluster);
    start = end;
  }
  return out;
}

std::string TextBreaksLibrary() { return IcuCalls() ? "ICU" : SystemBreaksLibrary(); }
