// Text in data files is Windows-1252 bytes, or UTF-8 where the file starts
// with the UTF-8 byte-order mark. Inside the program all text is UTF-8: the
// readers convert as they read, and the window system and the font engine
// speak Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Unicode code point of a Windows-1252 byte; the five bytes the code
// page leaves undefined keep their own value.
uint32_t Windows1252ToUnicode(uint8_t byte);

// The Windows-1252 byte of a code point, or 0 when the code page has none.
uint8_t UnicodeToWindows1252(uint32_t codePoint);

std::string Windows1252ToUtf8(std::string_view text);

// The Windows-1252 bytes of UTF-8 text; nullopt when it is not valid UTF-8
// or holds a character the code page has not.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

void AppendUtf8(std::string& out, uint32_t codePoint);

// The first `count` characters of UTF-8 text (its bytes, where it is not).
std::string CutToCharacters(std::string_view utf8, size_t count);

// The UTF-8 byte-order mark, with which a data file says it is UTF-8.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
bool StartsWithUtf8Mark(std::string_view bytes);

// The code points of UTF-8 text; nullopt when it is not valid UTF-8.
std::optional<std::u32string> Utf8ToCodePoints(std::string_view text);

// Text without a byte-order mark that holds UTF-8, which a start reads as
// Windows-1252: the line (from 1) and the blank-separated word holding the
// first character of more than one byte. nullopt for text that is all ASCII
// or is no UTF-8.
struct TUnmarkedUtf8 {
  int32_t Line = 0;
  std::string Word;
};
std::optional<TUnmarkedUtf8> FindUnmarkedUtf8(std::string_view bytes);
// What a check says of it.
std::string UnmarkedUtf8Warning(const std::string& word);

// Text that starts with a UTF-16 byte-order mark ("Unicode" in Windows
// editors): the byte order, or Absent.
enum class TUtf16 { Absent, Le, Be };  // little-endian, big-endian
TUtf16 Utf16MarkOf(std::string_view bytes);
// UTF-16 text after its mark as UTF-8; nullopt when it is no UTF-16 (an odd
// byte count, a surrogate without its pair, or no zero byte at all, which
// every data file in UTF-16 has and 8-bit text never).
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, TUtf16 order);
// UTF-8 text as UTF-16 in that order, without a mark; a byte that is no
// UTF-8 becomes U+FFFD.
std::string Utf8ToUtf16(std::string_view utf8, TUtf16 order);
// "UTF-16 (little-endian)" or "UTF-16 (big-endian)".
const char* Utf16Name(TUtf16 order);
