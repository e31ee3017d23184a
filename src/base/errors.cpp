// Message formatting shared by every error the system raises.
#include "base/errors.h"

std::string FormatMessage(const std::string& pattern, const std::string& value) {
  for (const char* marker : {"%s", "%d"}) {
    const auto at = pattern.find(marker);
    if (at != std::string::npos) return pattern.substr(0, at) + value + pattern.substr(at + 2);
  }
  return pattern;
}
