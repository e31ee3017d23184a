// Message formatting shared by every error the system raises.
#include "base/errors.h"

// Fills the first "%s" of a pattern, or the first "%d" when it has no "%s", and turns control
// bytes into visible escapes.
std::string FormatMessage(const std::string& pattern, const std::string& value) {
  for (const char* marker : {"%s", "%d"}) {
    const auto at = pattern.find(marker);
    if (at != std::string::npos) return pattern.substr(0, at) + value + pattern.substr(at + 2);
  }
  return pattern;
}

std::string EscapeControlBytes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // A signed char would make UTF-8 bytes negative, hence below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}
