// A start reads the data by the letter of its rules; these warnings say
// where that letter differs from what the author evidently meant.
#include "menu/read_warnings.h"

#include <optional>

#include "formats/codepage.h"

namespace {

std::string Quote(const std::string& text) { return "'" + text + "'"; }

}  // namespace

// Needs at least one file, as front() is read; the first is the one named as used. Three files are
// listed as 'a', 'b' and 'c' and end in "the others", two as 'a' and 'b' and end in "the other".
std::string CaseClashWarning(const std::string& name, const std::vector<std::string>& files) {
  std::string list;
  for (size_t i = 0; i < files.size(); ++i) {
    if (i > 0) list += i + 1 == files.size() ? " and " : ", ";
    list += Quote(files[i]);
  }
  return Quote(name) + " could stand for " + list + ", whose names differ only in case: " +
         Quote(files.front()) + " is used; rename or remove the other" +
         (files.size() > 2 ? "s" : "");
}

std::string FolderCaseClashWarning(const std::string& name, const std::vector<std::string>& folders) {
  std::string list;
  for (size_t i = 0; i < folders.size(); ++i) {
    if (i > 0) list += i + 1 == folders.size() ? " or " : ", ";
    list += Quote(folders[i]);
  }
  // Here too folders must not be empty, and its first entry is named as the one used.
  return Quote(name) + " lies in a folder that could be " + list +
         ", whose names differ only in case (one folder on Windows, not here): " + Quote(folders.front()) +
         " is used; move the files into one folder";
}

std::string UnknownKindWarning(const std::string& kindText, bool atFileStart) {
  std::string text = Quote(kindText) + " is no widget kind";
  // The kind's bytes as the file holds them, where a mark would be found.
  const std::optional<std::string> raw = Utf8ToWindows1252(kindText);
  // Text that has no Windows-1252 form is searched as it stands.
  const std::string& asRead = raw ? *raw : kindText;
  const char* mark = atFileStart ? ByteOrderMarkOf(asRead) : nullptr;
  // Only one explanation is given, and a mark comes before a difference in case, which comes
  // before an empty line.
  if (mark) {
    text += ": the file begins with a byte-order mark (" + std::string(mark) + "), read as part of the kind";
  } else if (const char* kind = KindIgnoringCase(kindText)) {
    text += " (did you mean " + Quote(kind) + "? kinds are written in lower case, without blanks)";
  } else if (kindText.empty()) {
    // Replaces the opening instead of adding to it, so that the message does not begin with an
    // empty pair of quotes.
    text = "the kind line is empty, which is no widget kind";
  } else {
    text += " (the kinds are 'button', 'checkbox', 'picture' and 'scrollbar')";
  }
  text += ": this widget is never drawn and a click on it does nothing";
  // Takes the mark off to see which kind was meant: three bytes for UTF-8, two for any other mark.
  // The marks are compared as strings, since comparing the pointers would not compare their text.
  const std::string unmarked = mark ? asRead.substr(std::string(mark) == "UTF-8" ? 3 : 2) : kindText;
  const char* meant = KindIgnoringCase(unmarked);
  // Added for a button behind a mark as well as for one in the wrong case, because the missing
  // HotKey line affects how the record is read on.
  if (meant && std::string(meant) == "button") text += "; no HotKey line is read for it";
  return text;
}

// Without a sink nothing is reported, so callers need not test for one; the methods below test it
// first to avoid building text nobody receives.
void TReadWarnings::Warn(int32_t line, const std::string& text) const {
  if (sink_) sink_->Report({file_, line, TSeverity::Warning, text});
}

void TReadWarnings::Kind(int32_t line, const std::string& kindText) const {
  if (!sink_) return;
  Warn(line, UnknownKindWarning(kindText, line == 1));
}

// Call it before the reader moves on, since the line comes from LastLine; the same holds for Rest
// and Cut. The value shown is the one left after the cast: 300 is reported as read as 44, and -1
// as 255.
void TReadWarnings::Byte(const TLineReader& reader, const char* field, int32_t value) const {
  if (!sink_ || (value >= 0 && value <= 255)) return;
  Warn(reader.LastLine(), std::string(field) + " " + std::to_string(value) +
                              " does not fit in a byte (0 to 255): it is read as " +
                              std::to_string(static_cast<uint8_t>(value)));
}

void TReadWarnings::Rest(const TLineReader& reader, const char* field, int32_t value) const {
  if (!sink_ || reader.LastRest().empty()) return;
  Warn(reader.LastLine(), "the text " + Quote(reader.LastRest()) + " after " + field + " " +
                              std::to_string(value) + " is ignored");
}

void TReadWarnings::Cut(const TLineReader& reader, const char* field) const {
  if (!sink_ || !reader.LastCut()) return;
  Warn(reader.LastLine(), std::string(field) + " is longer than 255 characters: only the first 255 are read");
}

void TReadWarnings::Encoding(const TLineReader& reader) const {
  if (!sink_) return;
  if (reader.ReadFromUtf16() != TUtf16::Absent) {
    sink_->Report({file_, 0, TSeverity::Note,
                   std::string("this file is ") + Utf16Name(reader.ReadFromUtf16()) +
                       " text, read as such; UTF-8 with a byte-order mark is read the same way everywhere"});
    return;
  }
  const std::string& bytes = reader.Bytes();
  // A file with a mark has declared its encoding, so it is not searched for unmarked UTF-8.
  if (ByteOrderMarkOf(bytes)) return;
  // At most one warning is given per call, at the line of the word found.
  if (const auto found = FindUnmarkedUtf8(bytes)) Warn(found->Line, UnmarkedUtf8Warning(found->Word));
}
