// The one exception type of the system: it carries the message text that the
// default error report shows. Loaders, conversions and writes throw it.
#pragma once

#include <stdexcept>
#include <string>

// The text with every byte below 0x20, and 0x7F, written as \xNN.
std::string EscapeControlBytes(const std::string& text);

// Control bytes of the data in a message (a NUL, a line break) are shown
// escaped as \xNN: a message read back through what() is never cut short,
// and stays on one line.
class EError : public std::runtime_error {
public:
  explicit EError(const std::string& message) : std::runtime_error(EscapeControlBytes(message)) {}
};

// Builds a message from a pattern holding one "%s" or "%d".
std::string FormatMessage(const std::string& pattern, const std::string& value);
