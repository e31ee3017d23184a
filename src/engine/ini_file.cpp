// Reading config.cfg whole and replacing it in one step; the text itself is
// parsed and edited by TIniText.
#include "engine/ini_file.h"

#include <cerrno>
#include <utility>

#include "base/errors.h"
#include "os/os.h"

namespace {

TBeforeReplaceHook gBeforeReplace = nullptr;

// The file's bytes, or "" with `error` set to why they could not be read; a
// missing file is no error.
std::string ReadWhole(const std::string& path, std::string& error) {
  const TFileInfo info = OsFileInfo(path);
  if (info.Kind == TFileKind::Missing) {
    if (info.Error != ENOENT && info.Error != ENOTDIR) error = OsErrorText(info.Error);
    return {};
  }
  if (info.Kind != TFileKind::Regular) {
    error = "not a regular file";
    return {};
  }
  TOsFile file(path);
  if (!file.IsOpen()) {
    error = OsErrorText(file.Error());
    return {};
  }
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const int64_t n = file.Read(buffer, sizeof buffer);
    if (n < 0) {
      error = OsErrorText(file.Error());
      return {};
    }
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

void SetBeforeReplaceHook(TBeforeReplaceHook hook) { gBeforeReplace = hook; }
TBeforeReplaceHook BeforeReplaceHook() { return gBeforeReplace; }

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
  bytes_ = ReadWhole(path_, readError_);
  if (!readError_.empty()) return;
  if (const TUtf16 order = Utf16MarkOf(bytes_); order != TUtf16::Absent) {
    const auto text = Utf16ToUtf8(std::string_view(bytes_).substr(2), order);
    if (!text) {
      // Replaced, it would lose what it holds.
      readError_ = std::string("it begins with the mark of ") + Utf16Name(order) + " text but is none";
      return;
    }
    utf16_ = order;
    static_cast<TIniText&>(*this) = TIniText(std::string(kUtf8Mark) + *text);
    return;
  }
  static_cast<TIniText&>(*this) = TIniText(bytes_);
}

void TIniFile::UpdateFile() const {
  // What could not be read would be lost if it were replaced.
  std::string bytes = Bytes();
  if (utf16_ != TUtf16::Absent) {
    bytes = (utf16_ == TUtf16::Be ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) +
            Utf8ToUtf16(std::string_view(bytes).substr(kUtf8Mark.size()), utf16_);
  }
  if (!readError_.empty() || OsReplaceFile(path_, bytes, gBeforeReplace) != 0)
    throw EError("Unable to write to " + path_);
}

void TIniFile::RemoveStaleTemporaries(const std::string& path) { OsRemoveStaleTemporaries(path); }
