// Reading the menu data files line by line with their own rules: a line ends
// at CR, CR LF or LF; Ctrl-Z ends the file; past the end every text reads as
// empty and every number as 0. Lines are counted, so that a fault can be
// placed at the line it came from. A file that starts with the UTF-8
// byte-order mark is UTF-8; any other is Windows-1252. Either way the texts
// come out as UTF-8.
#pragma once

#include "formats/codepage.h"

#include <cstdint>
#include <optional>
#include <string>

#include "base/errors.h"

// The byte-order mark the bytes begin with ("UTF-8", "UTF-16"), or null.
const char* ByteOrderMarkOf(const std::string& bytes);

// The widget kind a text names ignoring case and blanks around it
// ("button" for "Button "), or null.
const char* KindIgnoringCase(const std::string& text);

// A read that began past the end of the file while the reader is strict
// about it: a record of the file is cut short.
class EEndOfFile : public EError {
public:
  EEndOfFile() : EError("unexpected end of file") {}
};

// Whether text read where a number belongs looks like a field of another
// line (a kind, a word without a digit): a line seems to be missing above.
bool LooksShifted(const std::string& text);

// A message without the words that a line seems to be missing, for a
// caller that knows better what went wrong.
std::string WithoutShiftHint(const std::string& message);

// The words of a spoken label: a text that begins with "Say:" (blanks in
// front of it allowed), the words after it without the blanks around them;
// null for any other text.
std::optional<std::string> SpokenLabelIn(const std::string& text);

class TLineReader {
public:
  explicit TLineReader(std::string bytes);

  // The line's first 255 characters; the rest of the line is skipped. In a
  // UTF-8 file, text that is not UTF-8 throws "Invalid UTF-8 text".
  std::string ReadTextLine();
  // The whole line, of any length.
  std::string ReadWholeLine();
  // A hotkey: a number line whose low 8 bits are the Windows-1252 code of the
  // key; in a UTF-8 file the number is a Unicode code point instead, and one
  // the code page has not throws.
  uint8_t ReadHotKeyLine();
  // The key of a hotkey line's number, by the file's encoding as above.
  uint8_t HotKeyOf(int32_t value) const;
  bool IsUtf8() const { return utf8_; }
  // Skips every byte of code 32 or less (empty lines too), takes a token of
  // at most 32 bytes, skips the rest of its line. Throws "Invalid numeric
  // input" for a token that is no number; with the field's name, the
  // message quotes the token and names the field, and says what the token
  // suggests: a byte-order mark, or (an ELocatedError at the first empty
  // line skipped, or for a token that is a widget kind) a line missing above.
  int32_t ReadNumberLine(const char* field = nullptr);
  // What the last number line held after its token, blanks in front
  // skipped: text a start ignores.
  const std::string& LastRest() const { return lastRest_; }
  // The same in UTF-8 by the file's encoding; empty when a UTF-8 file holds
  // no UTF-8 there, since a start never reads it.
  std::string LastRestText() const;
  bool Eof() const { return pos_ >= bytes_.size(); }

  // The number (from 1) of the line the last read took its value from: for
  // a number line, the line of its token.
  int32_t LastLine() const { return lastLine_; }
  // The number of the line the next text read takes.
  int32_t NextLine() const { return line_; }
  // Where the value of the last read lies in Bytes(): a number line's token,
  // the whole of a text line (also past the 255 bytes kept); empty at the
  // end of the file. An editor rewrites exactly these bytes.
  size_t LastBegin() const { return lastBegin_; }
  size_t LastEnd() const { return lastEnd_; }
  // Whether the last text line was longer than the 255 bytes kept.
  bool LastCut() const { return lastCut_; }
  // Whether the last read began past the end of the file.
  bool LastReadPastEnd() const { return lastPastEnd_; }
  // The file's bytes, as read (up to a Ctrl-Z).
  const std::string& Bytes() const { return bytes_; }
  // The UTF-16 byte order the file was written in; it is read as the UTF-8
  // text it holds (Bytes() then hold that). Absent for any other file.
  TUtf16 ReadFromUtf16() const { return utf16_; }

  // Strict: a read that finds nothing left (a text or whole line begun at
  // the end, a number line with no token before it) throws EEndOfFile
  // instead of giving empty text or 0.
  void SetStrictEnd(bool strict) { strictEnd_ = strict; }

private:
  std::string bytes_;
  size_t pos_ = 0;
  int32_t line_ = 1;
  int32_t lastLine_ = 0;
  size_t lastBegin_ = 0, lastEnd_ = 0;
  bool lastPastEnd_ = false;
  bool lastCut_ = false;
  std::string lastRest_;
  bool strictEnd_ = false;
  bool utf8_ = false;
  TUtf16 utf16_ = TUtf16::Absent;

  std::string Decoded(std::string_view line) const;

  bool AtLineEnd() const;
  void SkipLineEnd();
  void SkipRestOfLine();
  void BeginRead();
};
