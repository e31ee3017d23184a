// The stderr line of a placed problem is the very line --check prints for
// it, so that the two can be compared and an editor can jump to either.
#include "app/start_error.h"

#include <filesystem>

#include "menu/diagnostics.h"
#include "os/paths.h"
#include "seams/seams.h"

std::string ShownFolderFrom(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base = fs::weakly_canonical(from, error);
  const fs::path target = fs::weakly_canonical(to, error);
  const fs::path relative = target.lexically_relative(base);
  if (relative.empty()) return to;
  if (relative == ".") return "";
  return relative.generic_string();
}

std::string CheckCommand() {
  std::string folder = ShownFolder();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) folder = ".";
  const bool quote = folder.find_first_of(" '\"") != std::string::npos;
  return std::string("menushell --check ") + (quote ? "'" + folder + "'" : folder);
}

void ReportStartError(const std::exception& e) {
  const auto* located = dynamic_cast<const ELocatedError*>(&e);
  if (!located || located->File.empty()) {
    ReportError(e.what());
    return;
  }
  ReportErrorPlaced(e.what(),
                    FormatDiagnostic({located->File, located->Line, TSeverity::Error, e.what()}),
                    CheckCommand() + " lists every problem.");
}
