// Problems of a menu set placed in its files, as compilers place theirs:
// "menus.dat:37: error: 'abc' is not a valid integer value". A check and a
// reload collect them; a normal start throws the first error instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/errors.h"

enum class TSeverity { Error, Warning, Note };

struct TDiagnostic {
  std::string File;  // host path relative to the menu set folder
  int32_t Line = 0;  // from 1; 0 for the file as a whole
  TSeverity Severity = TSeverity::Error;
  std::string Text;  // UTF-8, like every text the readers give

  bool operator==(const TDiagnostic&) const = default;
};

// "file:line: severity: text" (without ":line" for line 0), in UTF-8; the
// file as the caller sees it (ShownPath). A file name that is empty is shown
// as '' with the reason.
std::string FormatDiagnostic(const TDiagnostic& diagnostic);

class TDiagnosticSink {
public:
  virtual ~TDiagnosticSink() = default;
  virtual void Report(TDiagnostic diagnostic) = 0;
};

// A sink that keeps everything in the order reported.
class TDiagnosticList final : public TDiagnosticSink {
public:
  std::vector<TDiagnostic> Items;

  void Report(TDiagnostic diagnostic) override { Items.push_back(std::move(diagnostic)); }
  bool HasErrors() const;
};

// A loader's error with the place it came from; the message is the one a
// normal start shows, unchanged. File is empty until the reader of the file
// that holds the line adds it.
class ELocatedError : public EError {
public:
  ELocatedError(std::string file, int32_t line, const std::string& message, bool cutShort = false)
      : EError(message), File(std::move(file)), Line(line), CutShort(cutShort) {}

  std::string File;
  int32_t Line;
  bool CutShort;  // the record ran into the end of its file
};
