// Windows-1252 puts typographic characters where Latin-1 has C1 controls.
#include "formats/codepage.h"

#include <array>

namespace {

// Converts text between Windows-1252 bytes, UTF-8, code points and UTF-16. Conversions into UTF-8
// work out a code point and hand it to AppendUtf8; conversions out of UTF-8 start from
// Utf8ToCodePoints, whose strict check decides what counts as UTF-8. No function keeps state
// between calls, and text that cannot be converted is mostly reported as nullopt. This table is
// indexed by byte minus 0x80 and serves both directions of the code page: one function indexes it,
// the other searches it for the code point.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

uint32_t Windows1252ToUnicode(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
  return byte;
}

uint8_t UnicodeToWindows1252(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
    return static_cast<uint8_t>(codePoint);
  // Code points 0x80 to 0x9F do not pass straight through; the table decides. U+20AC is at index 0
  // and gives 0x80, U+0081 maps to itself, but U+0080 is not in the table and ends as 0.
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == codePoint) return static_cast<uint8_t>(0x80 + i);
  }
  return 0;
}

// Checks no range, so the caller must pass a real character, not a surrogate or a value past
// 0x10FFFF. The lead byte carries the top bits and each later byte six more: U+20AC becomes E2 82
// AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Windows1252ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
  const std::optional<std::u32string> codePoints = Utf8ToCodePoints(text);
  if (!codePoints) return std::nullopt;
  std::string out;
  out.reserve(codePoints->size());
  for (const char32_t c : *codePoints) {
    const uint8_t byte = UnicodeToWindows1252(c);
    // A byte of 0 means both U+0000 and "not in the code page", so the code point has to tell them
    // apart. One character without a byte rejects the whole text.
    if (byte == 0 && c != 0) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

std::string CutToCharacters(std::string_view utf8, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80) continue;  // inside a character
    // The cut falls on the first byte of the character after the last one wanted, so no character
    // is split. With count 1, the bytes C3 A9 21 stop at index 2 and give C3 A9.
    if (seen == count) return std::string(utf8.substr(0, i));
    ++seen;
  }
  return std::string(utf8);
}

bool StartsWithUtf8Mark(std::string_view bytes) { return bytes.substr(0, 3) == kUtf8Mark; }

std::optional<std::u32string> Utf8ToCodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // C0 and C1 could only begin overlong forms, and a lead above F4 would exceed 0x10FFFF. The
    // last test refuses a sequence cut off by the end of the text, which keeps the reads of text[i
    // + k] below in range.
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || extra >= text.size() - i)
      return std::nullopt;
    // The shift leaves just the payload bits of the lead: mask 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // further bytes. E2 82 AC starts as 0x2, grows to 0x82 and ends as 0x20AC.
    uint32_t c = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode are no characters.
    constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
    out += c;
    i += extra + 1;
  }
  return out;
}

std::optional<TUnmarkedUtf8> FindUnmarkedUtf8(std::string_view bytes) {
  if (StartsWithUtf8Mark(bytes)) return std::nullopt;
  size_t first = 0;
  while (first < bytes.size() && static_cast<unsigned char>(bytes[first]) < 0x80) ++first;
  if (first == bytes.size() || !Utf8ToCodePoints(bytes)) return std::nullopt;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  // The word grows both ways from the first non-ASCII byte. Blanks are ASCII, which never occurs
  // inside a multi-byte character, so both ends fall between characters.
  size_t begin = first, end = first;
  while (begin > 0 && !blank(bytes[begin - 1])) --begin;
  while (end < bytes.size() && !blank(bytes[end])) ++end;
  TUnmarkedUtf8 found;
  found.Word = std::string(bytes.substr(begin, end - begin));
  found.Line = 1;
  for (size_t i = 0; i < first; ++i) {
    // CR LF counts once, at its LF, and a lone CR counts by itself, so all three line-end styles
    // give the right number.
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++found.Line;
  }
  return found;
}

std::string UnmarkedUtf8Warning(const std::string& word) {
  // Text is UTF-8 inside, so the word as written is its own bytes, and what
  // a start shows is each byte taken as a character of the code page.
  return "this file has no byte-order mark, so it is read as Windows-1252 and '" + word + "' shows as '" +
         Windows1252ToUtf8(word) +
         "'; it looks like UTF-8: add a byte-order mark (save it as UTF-8 with BOM), or save it "
         "as Windows-1252";
}

TUtf16 Utf16MarkOf(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return TUtf16::Le;
  if (bytes.starts_with("\xFE\xFF")) return TUtf16::Be;
  return TUtf16::Absent;
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, TUtf16 order) {
  if (order == TUtf16::Absent || bytes.size() % 2 != 0) return std::nullopt;
  // Data files hold digits, names and line ends: in UTF-16 each of them has
  // a zero byte. Without one, what follows the mark is 8-bit text that only
  // begins like UTF-16.
  if (!bytes.empty() && bytes.find('\0') == std::string_view::npos) return std::nullopt;
  const bool big = order == TUtf16::Be;
  // Reads bytes i and i + 1; the even size checked above keeps the second one in range.
  const auto unit = [&](size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<uint32_t>(big ? (a << 8) | b : (b << 8) | a);
  };
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint32_t code = unit(i);
    // A low surrogate is valid only right after a high one, and the pair branch below consumes it
    // there, so one met here stands alone.
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return std::nullopt;
      const uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Each surrogate carries ten bits of the value above 0x10000: D83D DE00 gives 0x10000 +
      // 0xF400 + 0x200 = 0x1F600. The extra step of i then skips the low unit.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(out, code);
  }
  return out;
}

std::string Utf8ToUtf16(std::string_view utf8, TUtf16 order) {
  const bool big = order == TUtf16::Be;
  std::string out;
  const auto put = [&](uint32_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big ? high : low;
    out += big ? low : high;
  };
  const std::u32string codes = Utf8ToCodePoints(utf8).value_or(std::u32string());
  // Valid text that is not empty yields at least one code point, so an empty result here can only
  // mean the decoding failed.
  if (codes.empty() && !utf8.empty()) {
    // Not UTF-8 as a whole: each byte that is no ASCII stands for U+FFFD.
    for (const char c : utf8) put(static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : 0xFFFD);
    return out;
  }
  for (const char32_t code : codes) {
    if (code >= 0x10000) {
      // Taking off 0x10000 leaves at most 20 bits, ten for each surrogate: 0x1F600 leaves 0xF600,
      // which is written as D83D DE00.
      const uint32_t v = static_cast<uint32_t>(code) - 0x10000;
      put(0xD800 + (v >> 10));
      put(0xDC00 + (v & 0x3FF));
    } else {
      put(static_cast<uint32_t>(code));
    }
  }
  return out;
}

const char* Utf16Name(TUtf16 order) {
  return order == TUtf16::Be ? "UTF-16 (big-endian)" : "UTF-16 (little-endian)";
}
