// The one exception type of the system: it carries the message text that the
// default error report shows. Loaders, conversions and writes throw it.
#pragma once

#include <stdexcept>
#include <string>

class EError : public std::runtime_error {
public:
  explicit EError(const std::string& message) : std::runtime_error(message) {}
};

// Builds a message from a pattern holding one "%s" or "%d".
std::string FormatMessage(const std::string& pattern, const std::string& value);
