// The integer rule shared by configuration values, text-widget lines,
// colours and command arguments.
#include "formats/int_text.h"

#include "base/errors.h"

namespace {

// Turns text into 32-bit integers in two layers: the token parsers signal failure with an empty
// optional, and StrToInt adds the blank skipping and the exception. The prefix alone picks hex or
// decimal, so a token that starts as hex is not retried as decimal. StrToIntDef catches what
// StrToInt throws.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<int32_t> ParseHex(std::string_view digits) {
  // Eight digits fill the 32 bits; a ninth would shift the first one out.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  // The bit pattern is kept, so FFFFFFFF gives -1.
  return static_cast<int32_t>(value);
}

std::optional<int32_t> ParseDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked per digit, so a long run cannot overflow the 64-bit value. 2147483648 itself passes,
    // since a minus sign makes it INT32_MIN; without one the range test below refuses it.
    if (value > int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

std::optional<int32_t> ParseNumberToken(std::string_view token) {
  if (token.starts_with("0x") || token.starts_with("0X")) return ParseHex(token.substr(2));
  if (!token.empty() && (token[0] == '$' || token[0] == 'x' || token[0] == 'X'))
    return ParseHex(token.substr(1));
  return ParseDecimal(token);
}

int32_t StrToInt(const std::string& text) {
  std::string_view rest(text);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (auto value = ParseNumberToken(rest)) return *value;
  throw EError("'" + text + "' is not a valid integer value");
}

int32_t StrToIntDef(const std::string& text, int32_t fallback) {
  try {
    return StrToInt(text);
  } catch (const EError&) {
    return fallback;
  }
}
