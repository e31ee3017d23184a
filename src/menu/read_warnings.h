// What a load under a check says of a field that a start reads otherwise
// than it is written: a kind that is no kind, a number cut to a byte, text
// after a number, a line cut to 255 characters, UTF-8 read as Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menu/diagnostics.h"
#include "menu/line_reader.h"

// The warning for a kind line that names no kind; atFileStart: the line is
// the file's first, where a byte-order mark would be.
std::string UnknownKindWarning(const std::string& kindText, bool atFileStart);

// The warning for a name that could stand for several files (host names,
// the one used first).
std::string CaseClashWarning(const std::string& name, const std::vector<std::string>& files);
// The same for a folder on the way to the file.
std::string FolderCaseClashWarning(const std::string& name, const std::vector<std::string>& folders);

// The warnings a check gives as a file's lines are read: each names the
// field, the file and the line.
class TReadWarnings {
public:
  TReadWarnings(TDiagnosticSink* sink, std::string file) : sink_(sink), file_(std::move(file)) {}

  bool On() const { return sink_ != nullptr; }
  void Warn(int32_t line, const std::string& text) const;

  // A kind that names no kind, read from that line of a record read whole.
  void Kind(int32_t line, const std::string& kindText) const;
  // A number just read from the reader into a field of 8 bits.
  void Byte(const TLineReader& reader, const char* field, int32_t value) const;
  // Text after the number just read.
  void Rest(const TLineReader& reader, const char* field, int32_t value) const;
  // A text line just read that was cut to 255 characters.
  void Cut(const TLineReader& reader, const char* field) const;
  // A file without a byte-order mark that holds UTF-8 text; a file read
  // from UTF-16, named so.
  void Encoding(const TLineReader& reader) const;

private:
  TDiagnosticSink* sink_;
  std::string file_;
};
