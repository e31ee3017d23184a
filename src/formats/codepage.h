// Text in data files is Windows-1252 bytes; the window system and the font
// engine speak Unicode.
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

// The code points of UTF-8 text; nullopt when it is not valid UTF-8.
std::optional<std::u32string> Utf8ToCodePoints(std::string_view text);
