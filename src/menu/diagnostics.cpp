// Diagnostics as one line each, in the form editors jump to.
#include "menu/diagnostics.h"

#include <algorithm>

#include "formats/codepage.h"
#include "os/paths.h"

namespace {

const char* SeverityWord(TSeverity severity) {
  switch (severity) {
    case TSeverity::Error: return "error";
    case TSeverity::Warning: return "warning";
    case TSeverity::Note: return "note";
  }
  return "error";
}

}  // namespace

namespace {

constexpr const char* kCannotOpenEmpty = "Cannot open file ";

}  // namespace

std::string FormatDiagnostic(const TDiagnostic& d) {
  std::string out = ShownPath(d.File);
  if (d.Line > 0) out += ":" + std::to_string(d.Line);
  out += ": ";
  out += SeverityWord(d.Severity);
  out += ": ";
  // One line per diagnostic, whatever the data held.
  std::string text = d.Text;
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  // An empty name would leave the message ending in nothing.
  if (text == kCannotOpenEmpty) text += "'': the line is empty";
  return out + text;
}

bool TDiagnosticList::HasErrors() const {
  return std::any_of(Items.begin(), Items.end(),
                     [](const TDiagnostic& d) { return d.Severity == TSeverity::Error; });
}
