// How a start that fails tells the author: a problem of the menu data is
// placed as `--check` places it, and the box points to `--check`.
#pragma once

#include <exception>
#include <string>

// The folder `to` as seen from `from` (both absolute): "" when they are one,
// else a relative path, or `to` itself when no relative path leads there.
std::string ShownFolderFrom(const std::string& from, const std::string& to);

// "menushell --check FOLDER" for the menu set in use, FOLDER as the caller
// would type it.
std::string CheckCommand();

// The default error report for an error that ends a start.
void ReportStartError(const std::exception& e);
