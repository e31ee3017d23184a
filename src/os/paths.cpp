// Windows-style data names on a host file system without drive letters, with
// case-sensitive names in UTF-8.
#include "os/paths.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "formats/codepage.h"
#include "os/file_stamps.h"
#include "os/os.h"

namespace {

std::string gExeDir;
std::string gShownFolder;

bool Exists(const std::string& path) { return OsExists(path.empty() ? "." : path); }

std::string Join(const std::string& dir, const std::string& part) {
  if (dir.empty()) return part;
  if (dir.back() == '/') return dir + part;
  return dir + "/" + part;
}

uint32_t FoldCase(uint32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  switch (c) {
    case 0x0160: return 0x0161;  // S with caron
    case 0x0152: return 0x0153;  // OE
    case 0x017D: return 0x017E;  // Z with caron
    case 0x0178: return 0x00FF;  // Y with diaeresis
    default: return c;
  }
}

std::u32string FoldWindows1252(std::string_view name) {
  std::u32string out;
  out.reserve(name.size());
  for (char c : name) out += FoldCase(Windows1252ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

// The folded code points of a UTF-8 name; nullopt when it is not UTF-8.
std::optional<std::u32string> FoldUtf8(std::string_view name) {
  std::optional<std::u32string> out = Utf8ToCodePoints(name);
  if (out) {
    for (char32_t& c : *out) c = FoldCase(c);
  }
  return out;
}

// A name on disk is taken as UTF-8, or as Windows-1252 bytes where it is not
// valid UTF-8 (copied over from a disk without conversion).
std::u32string FoldHostName(std::string_view name) {
  if (auto folded = FoldUtf8(name)) return *std::move(folded);
  return FoldWindows1252(name);
}

// The entry of dir whose name equals part ignoring case; failing that, one
// that equals it read the way a name in UTF-8 bytes once was, written into a
// Windows-1252 file (its code-page bytes taken as UTF-8); or nullopt.
std::optional<std::string> MatchIgnoringCase(const std::string& dir, const std::string& part,
                                             const std::optional<std::string>& legacy) {
  const auto names = OsListFolder(dir.empty() ? "." : dir);
  if (!names) return std::nullopt;
  const std::u32string asText = FoldHostName(part);
  const std::optional<std::u32string> asUtf8Bytes = legacy ? FoldUtf8(*legacy) : std::nullopt;
  // Of names that differ only in case, the first in byte order is taken,
  // whatever order the folder lists them in.
  std::optional<std::string> found, foundAsUtf8;
  for (const std::string& name : *names) {
    const std::u32string entry = FoldHostName(name);
    if (entry == asText && (!found || name < *found)) found = name;
    if (asUtf8Bytes && entry == *asUtf8Bytes && (!foundAsUtf8 || name < *foundAsUtf8)) foundAsUtf8 = name;
  }
  return found ? found : foundAsUtf8;
}

// The host name of one part below path: the part as it is, its Windows-1252
// bytes (a name copied over from a disk without conversion), then any case;
// nullopt when none exists.
std::optional<std::string> FindPart(const std::string& path, const std::string& part) {
  if (part == "." || part == "..") return part;
  if (Exists(Join(path, part))) return part;
  const std::optional<std::string> legacy = Utf8ToWindows1252(part);
  if (legacy && *legacy != part && Exists(Join(path, *legacy))) return legacy;
  return MatchIgnoringCase(path, part, legacy);
}

std::vector<std::string> SplitParts(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    name.remove_prefix(2);
  std::vector<std::string> parts;
  std::string current;
  for (char c : name) {
    if (c == '\\' || c == '/') {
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
  if (OsIsAbsolutePath(std::string(name)) && Exists(std::string(name))) return std::string(name);
  std::string path = base;
  bool found = true;
  for (const auto& part : SplitParts(name)) {
    // A name that matches nothing keeps its UTF-8 form, so that a file
    // created under it carries a name the host can show.
    std::optional<std::string> host;
    if (found) host = FindPart(path, part);
    found = host.has_value();
    path = Join(path, host ? *host : part);
  }
  return path.empty() ? (base.empty() ? std::string(".") : base) : path;
}

std::vector<std::string> TCaseClashes::Group(const std::string& dir, const std::string& picked) {
  auto folder = folders_.find(dir);
  if (folder == folders_.end()) {
    std::map<std::u32string, std::vector<std::string>> groups;
    if (const auto names = OsListFolder(dir.empty() ? "." : dir)) {
      for (const std::string& entry : *names) groups[FoldHostName(entry)].push_back(entry);
    }
    std::erase_if(groups, [](const auto& group) { return group.second.size() < 2; });
    folder = folders_.emplace(dir, std::move(groups)).first;
  }
  if (folder->second.empty()) return {};
  const auto group = folder->second.find(FoldHostName(picked));
  if (group == folder->second.end()) return {};
  std::vector<std::string> names = group->second;
  std::sort(names.begin(), names.end());
  const auto at = std::find(names.begin(), names.end(), picked);
  if (at == names.end()) return {};
  std::rotate(names.begin(), at, at + 1);
  return names;
}

std::vector<std::string> TCaseClashes::Of(std::string_view name, const std::string& base) {
  const std::string path = MapDataPath(name, base);
  const auto slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
  const std::string picked = slash == std::string::npos ? path : path.substr(slash + 1);
  return Group(dir, picked);
}

std::vector<std::string> TCaseClashes::FoldersOf(std::string_view name, const std::string& base) {
  // The folders of the mapped path below base, each looked up in the one
  // before it.
  const std::string path = MapDataPath(name, base);
  if (!base.empty() && path.rfind(base, 0) != 0) return {};
  const size_t last = path.find_last_of('/');
  if (last == std::string::npos) return {};
  size_t start = base.empty() ? 0 : base.size() + (base.back() == '/' ? 0 : 1);
  if (base.empty() && !path.empty() && path[0] == '/') return {};  // an absolute name of the host's own
  while (start < last) {
    const size_t end = path.find('/', start);
    if (end == std::string::npos || end > last) break;
    const std::string dir = start == 0 ? "" : path.substr(0, start - 1);
    std::vector<std::string> names = Group(dir, path.substr(start, end - start));
    if (!names.empty()) return names;
    start = end + 1;
  }
  return {};
}

void SetShownFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  gShownFolder = std::move(folder);
}

const std::string& ShownFolder() { return gShownFolder; }

std::string ShownPath(const std::string& path) {
  if (path.empty() || OsIsAbsolutePath(path)) return path;
  return gShownFolder + path;
}

const std::string& ExeDir() {
  if (gExeDir.empty()) gExeDir = BinaryDir();
  return gExeDir;
}

void SetExeDir(std::string dir) { gExeDir = std::move(dir); }

std::string ExeDirPath(std::string_view name) { return MapDataPath(name, ExeDir()); }

void ResetOsState() {
  gExeDir.clear();
  gShownFolder.clear();
  TakeFileStamps();
}

// The folder as set, not ExeDir(), which would fill it in.
std::string DescribeOsState() {
  return "os.ExeDir=" + gExeDir + "\n" + "os.ShownFolder=" + gShownFolder + "\n" +
         "os.PendingFileStamps=" + std::to_string(PendingFileStamps()) + "\n";
}

std::string BinaryDir() {
  const std::string path = OsExecutablePath();
  const auto slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsUrl(std::string_view name) {
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return true;
}
