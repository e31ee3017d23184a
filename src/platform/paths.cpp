// Windows-style data names on a host file system without drive letters and
// with case-sensitive names.
#include "platform/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <vector>

namespace {

std::string gExeDir;

// An empty path means the current directory. stat follows links, so a dangling link counts as
// missing.
bool Exists(const std::string& path) {
  struct stat st{};
  return stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& part) {
  if (dir.empty()) return part;
  if (dir.back() == '/') return dir + part;
  return dir + "/" + part;
}

// The entry of dir whose name equals part ignoring case, or part itself.
std::string MatchIgnoringCase(const std::string& dir, const std::string& part) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return part;
  std::string found = part;
  // Listing order is up to the file system: if two entries differ only in case, the first one
  // listed wins.
  while (const dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, part.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::vector<std::string> SplitParts(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    name.remove_prefix(2);
  std::vector<std::string> parts;
  std::string current;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      // Empty parts are dropped, so leading and doubled separators vanish: "C:\Game\\x.bmp" gives
      // "Game" and "x.bmp".
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

}  // namespace

std::string MapDataPath(std::string_view name, const std::string& base) {
  // A host absolute path that exists (a folder given on the command line,
  // say) is taken as it stands.
  if (!name.empty() && name[0] == '/' && Exists(std::string(name))) return std::string(name);
  std::string path = base;
  bool exact = true;
  for (const auto& part : SplitParts(name)) {
    std::string candidate = Join(path, part);
    // With base "" and Data/mainmenu.mn on disk, "data\MainMenu.mn" becomes "Data", then
    // "Data/mainmenu.mn". Once a part has no match, exact stays false and the rest is appended as
    // written, since there is no folder left to search.
    if (exact && !Exists(candidate) && part != "." && part != "..") {
      candidate = Join(path, MatchIgnoringCase(path, part));
      exact = Exists(candidate);
    }
    path = candidate;
  }
  // The path is empty only when base is empty and the name has no parts, as with "C:\".
  return path.empty() ? (base.empty() ? std::string(".") : base) : path;
}

const std::string& ExeDir() {
  // Filled on first use; SetExeDir replaces it at any time, and setting "" brings back the
  // binary's folder on the next call.
  if (gExeDir.empty()) gExeDir = BinaryDir();
  return gExeDir;
}

void SetExeDir(std::string dir) { gExeDir = std::move(dir); }

std::string ExeDirPath(std::string_view name) { return MapDataPath(name, ExeDir()); }

std::string BinaryDir() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return ".";
  // readlink adds no terminating zero, so the length it returned bounds the string.
  std::string path(buffer.data(), static_cast<size_t>(n));
  const auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}
