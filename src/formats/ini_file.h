// INI files as the configuration uses them: reads fall back to a default when
// the file, section or key is missing; a write replaces one key in place or
// adds it (and its section), leaving every other line as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TIniFile {
public:
  // Reads the file if it exists; a missing file reads as empty. A file that
  // exists but cannot be read also reads as empty, and ReadError() says why.
  explicit TIniFile(std::string path);

  // Empty when the file was read or does not exist; otherwise the reason it
  // could not be read ("Permission denied", "not a regular file").
  const std::string& ReadError() const { return readError_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

  // A value that would not read back as itself (blanks at either end, a pair
  // of surrounding quotes) is written inside double quotes.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // Writes the file: a temporary file beside it, synced and renamed over the
  // old one, so a crash never leaves it truncated. A symbolic link is
  // followed and its target replaced; the old file's mode (and, for root,
  // owner and group) carry over. A file that could not be read, or that its
  // owner may not write, is left alone. Throws "Unable to write to %s".
  void UpdateFile() const;

  const std::string& Path() const { return path_; }

  // Removes temporary files that an UpdateFile of this path left behind in a
  // process that no longer runs.
  static void RemoveStaleTemporaries(const std::string& path);

private:
  std::string path_;
  std::vector<std::string> lines_;
  std::string eol_ = "\r\n";
  std::string readError_;

  int FindSection(const std::string& section) const;
  int FindKey(int sectionLine, const std::string& key) const;
};

// For tests: called by UpdateFile with the temporary file's path once it is
// written and synced, just before it replaces the old file.
using TBeforeReplaceHook = void (*)(const std::string& tempPath);
void SetBeforeReplaceHook(TBeforeReplaceHook hook);
