// Reading the menu data files line by line with their own rules: a line ends
// at CR, CR LF or LF; Ctrl-Z ends the file; past the end every text reads as
// empty and every number as 0.
#pragma once

#include <cstdint>
#include <string>

class TLineReader {
public:
  explicit TLineReader(std::string bytes);

  // The line's first 255 bytes; the rest of the line is skipped.
  std::string ReadTextLine();
  // The whole line, of any length.
  std::string ReadWholeLine();
  // Skips every byte of code 32 or less (empty lines too), takes a token of
  // at most 32 bytes, skips the rest of its line. Throws "Invalid numeric
  // input" for a token that is no number.
  int32_t ReadNumberLine();
  bool Eof() const { return pos_ >= bytes_.size(); }

private:
  std::string bytes_;
  size_t pos_ = 0;

  bool AtLineEnd() const;
  void SkipLineEnd();
  void SkipRestOfLine();
};
