// config.cfg on disk: the whole file read once into INI text, and written back
// by replacing it atomically through the operating-system seam, so that a kill
// at any moment leaves the old file or the new one.
#pragma once

#include <string>

#include "formats/codepage.h"
#include "formats/ini_text.h"

class TIniFile : public TIniText {
public:
  // Reads the file if it exists; a missing file reads as empty. A file that
  // exists but cannot be read also reads as empty, and ReadError() says why.
  explicit TIniFile(std::string path);

  // Empty when the file was read or does not exist; otherwise the reason it
  // could not be read ("Permission denied", "not a regular file").
  const std::string& ReadError() const { return readError_; }

  // Writes the file: a temporary file beside it, synced and renamed over the
  // old one, so a crash never leaves it truncated. A symbolic link is
  // followed and its target replaced; the old file's mode (and, for root,
  // owner and group) carry over. A file that could not be read, or that its
  // owner may not write, is left alone. Throws "Unable to write to %s".
  void UpdateFile() const;

  const std::string& Path() const { return path_; }
  // The bytes as read ("" when the file was missing or unreadable).
  const std::string& ReadBytes() const { return bytes_; }
  // A file saved as UTF-16 is read as the text it holds and written back in
  // the same byte order, with its mark; Absent for any other.
  TUtf16 Utf16() const { return utf16_; }

  // Removes temporary files that an UpdateFile of this path left behind in a
  // process that no longer runs.
  static void RemoveStaleTemporaries(const std::string& path);

private:
  std::string path_;
  std::string readError_;
  std::string bytes_;
  TUtf16 utf16_ = TUtf16::Absent;  // the byte order of a file saved as UTF-16
};

// For tests: called by UpdateFile with the temporary file's path once it is
// written and synced, just before it replaces the old file.
using TBeforeReplaceHook = void (*)(const std::string& tempPath);
void SetBeforeReplaceHook(TBeforeReplaceHook hook);
TBeforeReplaceHook BeforeReplaceHook();
