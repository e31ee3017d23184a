// INI text read and edited in place. Section and key names compare without
// regard to case, blanks around names and values are ignored, a value in
// matching quotes loses them, and lines starting with ';' are comments.
#include "formats/ini_text.h"

#include "formats/codepage.h"

#include <optional>
#include "formats/int_text.h"

namespace {

// Only spaces and tabs count as blanks; text made of nothing else gives an empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Strips one pair only, and the size check keeps a lone quote from being taken as both ends of a
// pair.
std::string Unquote(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}


// "[name]" gives name; anything else gives false.
bool SectionName(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  // The first ']' ends the name and whatever follows it is ignored, so "[a] x" gives "a".
  const auto close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". A header such as "[a=b]"
// would pass as a key too, which is why callers scanning lines try SectionName first.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  const auto eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  // Trimming comes before unquoting, so blanks inside the quotes survive.
  value = Unquote(Trim(t.substr(eq + 1)));
  return true;
}

}  // namespace

TIniText::TIniText(std::string_view bytes) {
  utf8_ = StartsWithUtf8Mark(bytes);
  if (utf8_) bytes.remove_prefix(kUtf8Mark.size());
  // Bare "\n" is chosen only when the text has line feeds and no "\r\n" at all; mixed text keeps
  // the default, and Bytes then ends every line the same way.
  if (bytes.find("\r\n") == std::string::npos && bytes.find('\n') != std::string::npos) eol_ = "\n";
  std::string current;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines_.push_back(current);
      current.clear();
      // A "\r\n" pair is one break; without this skip each such line would be followed by an empty
      // one.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  // Keeps a last line that has no line break, while text ending in a break gains no extra empty
  // line.
  if (!current.empty()) lines_.push_back(current);
}

// The first matching header wins, so keys under a later section of the same name are not found.
int TIniText::FindSection(const std::string& section) const {
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (SectionName(lines_[i], name) && SameIniName(name, section)) return static_cast<int>(i);
  }
  return -1;
}

// Expects the index of a header line, not the -1 of a failed FindSection, and gives the first
// match before the next header.
int TIniText::FindKey(int sectionLine, const std::string& key) const {
  std::string name, value;
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
    if (SectionName(lines_[i], name)) break;
    if (KeyValue(lines_[i], name, value) && SameIniName(name, key)) return static_cast<int>(i);
  }
  return -1;
}

std::string TIniText::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
  const int s = FindSection(section);
  if (s < 0) return fallback;
  const int k = FindKey(s, key);
  if (k < 0) return fallback;
  std::string name, value;
  KeyValue(lines_[static_cast<size_t>(k)], name, value);
  // Lines stay in the file's own encoding and are converted only on the way out.
  return utf8_ ? value : Windows1252ToUtf8(value);
}

int32_t TIniText::ReadInteger(const std::string& section, const std::string& key,
                              int32_t fallback) const {
  return StrToIntDef(ReadString(section, key, ""), fallback);
}

// Any nonzero number reads as true.
bool TIniText::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniText::WriteString(const std::string& section, const std::string& key,
                           const std::string& text) {
  // A character the code page has not (never one read from the file) keeps
  // its UTF-8 bytes rather than being lost.
  const std::optional<std::string> legacy = utf8_ ? std::nullopt : Utf8ToWindows1252(text);
  const std::string& value = legacy ? *legacy : text;
  // Tests the value by the same steps KeyValue applies. A value "x" that includes its quotes would
  // come back as x, so it gets a second pair, of which reading removes just the outer one.
  const bool readsBack = Unquote(Trim(value)) == value;
  const std::string line = key + "=" + (readsBack ? value : "\"" + value + "\"");
  int s = FindSection(section);
  if (s < 0) {
    // Sets a new section off with one blank line, unless the text is empty or already ends in one.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + section + "]");
    lines_.push_back(line);
    return;
  }
  if (const int k = FindKey(s, key); k >= 0) {
    // The whole line is replaced, so the key takes the caller's spelling and any spacing around
    // '=' goes.
    lines_[static_cast<size_t>(k)] = line;
    return;
  }
  // New keys go after the section's last key, before any blank lines that
  // separate it from the next section.
  size_t at = static_cast<size_t>(s) + 1;
  std::string name, v;
  // With the header at index 0, keys at 1 and 2, a blank at 3 and the next header at 4, the
  // position moves from 1 to 3 and the new line lands before the blank. Comment lines count as
  // filled, so it goes after them too.
  for (size_t i = at; i < lines_.size() && !SectionName(lines_[i], name); ++i) {
    if (!Trim(lines_[i]).empty()) at = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
}

void TIniText::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniText::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string TIniText::Bytes() const {
  std::string bytes;
  // Puts back the mark the constructor removed, so the text is recognised as UTF-8 when read
  // again.
  if (utf8_) bytes = kUtf8Mark;
  for (const auto& line : lines_) {
    bytes += line;
    bytes += eol_;
  }
  return bytes;
}

// Lists sections and keys in file order, repeated ones included, unlike the lookups, which stop at
// the first match.
std::vector<TIniText::TEntry> TIniText::Entries() const {
  std::vector<TEntry> entries;
  const auto text = [&](const std::string& bytes) { return utf8_ ? bytes : Windows1252ToUtf8(bytes); };
  for (size_t i = 0; i < lines_.size(); ++i) {
    TEntry entry;
    // Line numbers count from 1, and skipped comments and blank lines still count.
    entry.Line = static_cast<int32_t>(i + 1);
    if (SectionName(lines_[i], entry.Name)) {
      entry.Section = true;
    } else if (!KeyValue(lines_[i], entry.Name, entry.Value)) {
      continue;
    }
    entry.Name = text(entry.Name);
    entry.Value = text(entry.Value);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Folds only the letters A to Z; other bytes, accented letters among them, must match exactly.
bool SameIniName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
