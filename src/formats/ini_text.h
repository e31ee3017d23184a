// INI text as the configuration uses it: reads fall back to a default when
// the section or key is missing; a write replaces one key in place or adds it
// (and its section), leaving every other line as it was. Parsed from bytes;
// the file on disk is the business of engine/ini_file.h. Text that starts
// with the UTF-8 byte-order mark is UTF-8, any other Windows-1252; values
// go in and out as UTF-8, and a write-back keeps the encoding and the mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Whether two section or key names are the same: ASCII letters compare
// without regard to case.
bool SameIniName(const std::string& a, const std::string& b);

class TIniText {
public:
  // Lines end at CR LF, LF or CR; a write-back uses LF only when the text
  // had LF and no CR LF, and CR LF otherwise.
  explicit TIniText(std::string_view bytes = {});

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

  // A value that would not read back as itself (blanks at either end, a pair
  // of surrounding quotes) is written inside double quotes.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // The text with every line ended as read.
  std::string Bytes() const;

  // A line that opens a section or holds a key, as the reads see it: the
  // name and value trimmed and unquoted, in UTF-8.
  struct TEntry {
    int32_t Line = 0;  // from 1
    bool Section = false;
    std::string Name, Value;
  };
  // Every such line, in order.
  std::vector<TEntry> Entries() const;

private:
  std::vector<std::string> lines_;
  std::string eol_ = "\r\n";
  bool utf8_ = false;

  int FindSection(const std::string& section) const;
  int FindKey(int sectionLine, const std::string& key) const;
};
