// INI files as the configuration uses them: reads fall back to a default when
// the file, section or key is missing; a write replaces one key in place or
// adds it (and its section), leaving every other line as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TIniFile {
public:
  // Reads the file if it exists; a missing or unreadable file reads as empty.
  explicit TIniFile(std::string path);

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // Writes the file: a temporary file beside it renamed over the old one, so
  // a failure never leaves it truncated. Throws "Unable to write to %s".
  void UpdateFile() const;

  const std::string& Path() const { return path_; }

private:
  std::string path_;
  std::vector<std::string> lines_;
  std::string eol_ = "\r\n";

  int FindSection(const std::string& section) const;
  int FindKey(int sectionLine, const std::string& key) const;
};
