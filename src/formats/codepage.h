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
