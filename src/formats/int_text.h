// Number text. The integer rule is the one every conversion in the system
// shares: leading blanks, then a signed decimal or a "$"/"x"/"0x" hex pattern,
// and nothing after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Parses a number token without leading blanks: signed decimal in the 32-bit
// range, or up to 8 hex digits after "$", "x", "X", "0x" or "0X" taken as a
// 32-bit pattern. Empty optional when the token is anything else.
std::optional<int32_t> ParseNumberToken(std::string_view token);

// The integer rule: leading blanks skipped, then ParseNumberToken.
// Throws EError("'%s' is not a valid integer value").
int32_t StrToInt(const std::string& text);

// The integer rule with a default instead of an error.
int32_t StrToIntDef(const std::string& text, int32_t fallback);
