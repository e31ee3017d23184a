// The operating-system seam on Windows. Host paths are UTF-8 in the rest of
// the program (data names are read into UTF-8 like on every
// system); every call into Windows takes them as UTF-16, so any name the
// file system holds can be opened. Errors are told as the errno values the
// callers know.
#include "os/os.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <cstring>

#include "os/paths.h"
#include "os/service_notify.h"
#include "seams/seams.h"
#include "os/win32_text.h"

std::wstring Utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return L"";
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string WideToUtf8(const wchar_t* text, size_t length) {
  if (length == 0) return "";
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

namespace {

// The rest of the program separates with "/", which Windows takes too.
std::string ForwardSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::wstring HostPath(const std::string& path) { return Utf8ToWide(path.empty() ? "." : path); }

int ErrnoOf(DWORD error) {
  switch (error) {
    // A folder of the path that is missing is ENOENT, as on POSIX systems.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

int64_t Nanoseconds(const FILETIME& time) {
  const uint64_t ticks = (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return static_cast<int64_t>(ticks) * 100;  // 100 ns ticks since 1601
}

TFileInfo InfoFromHandle(HANDLE handle) {
  TFileInfo info;
  BY_HANDLE_FILE_INFORMATION data{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    info.Kind = TFileKind::Other;
    return info;
  }
  if (!GetFileInformationByHandle(handle, &data)) {
    info.Error = ErrnoOf(GetLastError());
    return info;
  }
  info.Kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::Folder
                                                                  : TFileKind::Regular;
  info.Device = data.dwVolumeSerialNumber;
  info.Inode = (uint64_t{data.nFileIndexHigh} << 32) | data.nFileIndexLow;
  info.Size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  info.Modified = Nanoseconds(data.ftLastWriteTime);
  // Windows keeps no status-change time; a file renamed into place is
  // created anew.
  info.StatusChanged = Nanoseconds(data.ftCreationTime);
  return info;
}

// A handle that looks at a file or a folder without keeping others out.
HANDLE OpenForLook(const std::string& path, DWORD access) {
  return CreateFileW(HostPath(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::string DirName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TemporaryName(const std::string& target) {
  return target + ".tmp" + std::to_string(GetCurrentProcessId());
}

DWORD TemporaryOwner(const std::string& name, const std::string& base) {
  const std::string prefix = base + ".tmp";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string digits = name.substr(prefix.size());
  if (digits.size() > 9 || digits.front() == '0') return 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  return static_cast<DWORD>(std::stoul(digits));
}

bool ProcessRuns(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
}

// The shell's "open" verb: Windows finds programs, documents, folders and
// URLs itself. The name is mapped like every data name; a URL is handed over
// as written.
class TWindowsShell final : public TShell {
public:
  TWindowsShell() {
    // The shell may hand the open to a COM object; it wants a single-threaded
    // apartment on the calling thread.
    initialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  }
  ~TWindowsShell() override {
    if (initialized_) CoUninitialize();
  }

  void Open(const std::string& file) override {
    if (file.empty()) return;
    const std::string target = Target(file);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", Utf8ToWide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return;
    WriteStderrLine("cannot open '" + target + "': " + ShellErrorText(result));
  }

  // The started process goes into a job object, and every process it starts
  // follows it there. A program is created suspended and joins the job
  // before it runs a single instruction; a document's application is
  // started by the shell and joins the job as soon as the shell returns.
  std::unique_ptr<TLaunched> Launch(const std::string& file) override {
    if (file.empty()) return nullptr;
    const std::string target = Target(file);
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) {
      Open(file);
      return nullptr;
    }
    HANDLE process = IsProgramFile(target) ? StartSuspended(target, job) : nullptr;
    if (!process) {
      SHELLEXECUTEINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
      info.lpVerb = L"open";
      const std::wstring wide = Utf8ToWide(target);
      info.lpFile = wide.c_str();
      info.nShow = SW_SHOWNORMAL;
      if (!ShellExecuteExW(&info)) {
        CloseHandle(job);
        WriteStderrLine("cannot open '" + target + "': " +
                        ShellErrorText(reinterpret_cast<INT_PTR>(info.hInstApp)));
        return nullptr;
      }
      // A document handed to an application that already ran: nothing
      // of ours to wait for.
      if (!info.hProcess) {
        CloseHandle(job);
        return nullptr;
      }
      process = info.hProcess;
      AssignProcessToJobObject(job, process);
    }
    return std::make_unique<TJobLaunched>(job, process);
  }

private:
  // A job and the process that started it; closing them leaves the
  // processes running (the job does not kill on close).
  class TJobLaunched final : public TLaunched {
  public:
    TJobLaunched(HANDLE job, HANDLE process) : job_(job), process_(process) {}
    ~TJobLaunched() override {
      CloseHandle(process_);
      CloseHandle(job_);
    }
    TJobLaunched(const TJobLaunched&) = delete;
    TJobLaunched& operator=(const TJobLaunched&) = delete;

    bool Running() override {
      JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
      if (QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof info,
                                    nullptr))
        return info.ActiveProcesses > 0;
      return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
    }

  private:
    HANDLE job_;
    HANDLE process_;
  };

  static std::string Target(const std::string& file) {
    if (IsUrl(file)) return file;
    std::string target = MapDataPath(file);
    for (char& c : target) {
      if (c == '/') c = '\\';
    }
    return target;
  }

  static bool IsProgramFile(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
    return ext == ".exe" && attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  // The program created suspended, put into the job, then let run; null
  // when it could not be created (the shell then tries, and reports).
  static HANDLE StartSuspended(const std::string& path, HANDLE job) {
    std::wstring commandLine = L"\"" + Utf8ToWide(path) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!CreateProcessW(Utf8ToWide(path).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                        &created))
      return nullptr;
    AssignProcessToJobObject(job, created.hProcess);
    ResumeThread(created.hThread);
    CloseHandle(created.hThread);
    return created.hProcess;
  }

  static std::string ShellErrorText(INT_PTR code) {
    switch (code) {
      case 0:
      case SE_ERR_OOM: return "out of memory";
      case ERROR_FILE_NOT_FOUND: return "no such file or program";
      case ERROR_PATH_NOT_FOUND: return "no such folder";
      case ERROR_BAD_FORMAT: return "not a valid program";
      case SE_ERR_ACCESSDENIED: return "access denied";
      case SE_ERR_NOASSOC: return "no application is associated with this kind of file";
      default: return "the shell could not open it (error " + std::to_string(code) + ")";
    }
  }

  bool initialized_ = false;
};

}  // namespace

TFileInfo OsFileInfo(const std::string& path) {
  HANDLE handle = OpenForLook(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) {
    TFileInfo missing;
    missing.Error = ErrnoOf(GetLastError());
    return missing;
  }
  const TFileInfo info = InfoFromHandle(handle);
  CloseHandle(handle);
  return info;
}

int OsRemoveFile(const std::string& path) {
  return DeleteFileW(Utf8ToWide(path).c_str()) ? 0 : ErrnoOf(GetLastError());
}

int OsMakeFolder(const std::string& path) {
  if (CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr)) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS && OsIsFolder(path) ? 0 : ErrnoOf(error);
}

std::optional<std::vector<std::string>> OsListFolder(const std::string& dir) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(Utf8ToWide((dir.empty() ? std::string(".") : dir) + "/*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
    return std::nullopt;
  }
  std::vector<std::string> names;
  do {
    const std::string name = WideToUtf8(entry.cFileName, wcslen(entry.cFileName));
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

TOsFile::TOsFile(const std::string& path) {
  HANDLE handle = OpenForLook(path, GENERIC_READ);
  if (handle == INVALID_HANDLE_VALUE) {
    error_ = ErrnoOf(GetLastError());
    info_.Error = error_;
    return;
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  info_ = InfoFromHandle(handle);
}

TOsFile::~TOsFile() { Close(); }

void TOsFile::Close() {
  if (handle_ != kClosed) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kClosed;
}

int64_t TOsFile::Read(char* to, size_t count) {
  if (handle_ == kClosed) return -1;
  DWORD got = 0;
  const DWORD ask = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), to, ask, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    error_ = ErrnoOf(error);
    return -1;
  }
  return got;
}

std::string OsErrorText(int error) { return std::strerror(error); }

int OsReplaceFile(const std::string& path, const std::string& bytes,
                  void (*beforeReplace)(const std::string& tempPath)) {
  const DWORD attributes = GetFileAttributesW(HostPath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return EISDIR;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return EACCES;
  const std::string temp = TemporaryName(path);
  const std::wstring wideTemp = Utf8ToWide(temp);
  HANDLE out = CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
  int error = 0;
  for (size_t done = 0; done < bytes.size() && error == 0;) {
    const size_t left = bytes.size() - done;
    const DWORD ask = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!WriteFile(out, bytes.data() + done, ask, &wrote, nullptr) || wrote == 0)
      error = ErrnoOf(GetLastError());
    done += wrote;
  }
  if (error == 0 && !FlushFileBuffers(out)) error = ErrnoOf(GetLastError());
  CloseHandle(out);
  if (error == 0 && beforeReplace) beforeReplace(temp);
  if (error == 0 && !MoveFileExW(wideTemp.c_str(), HostPath(path).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = ErrnoOf(GetLastError());
  if (error != 0) DeleteFileW(wideTemp.c_str());
  return error;
}

void OsRemoveStaleTemporaries(const std::string& path) {
  const std::string dir = DirName(path), base = BaseName(path);
  const auto names = OsListFolder(dir);
  if (!names) return;
  for (const std::string& name : *names) {
    const DWORD pid = TemporaryOwner(name, base);
    if (pid == 0 || ProcessRuns(pid)) continue;
    const std::string temp = dir + "/" + name;
    if (OsIsRegularFile(temp)) DeleteFileW(Utf8ToWide(temp).c_str());
  }
}

std::string OsExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return "";
    if (n < buffer.size()) return ForwardSlashes(WideToUtf8(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string OsCurrentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return "";
  std::wstring buffer(size, L'\0');
  const DWORD n = GetCurrentDirectoryW(size, buffer.data());
  if (n == 0 || n >= size) return "";
  return ForwardSlashes(WideToUtf8(buffer.data(), n));
}

bool OsSetCurrentFolder(const std::string& path) {
  return SetCurrentDirectoryW(HostPath(path).c_str()) != 0;
}

// A name rooted at "\" without a drive stays a data name that starts at the
// menu set folder, as it does on every system.
bool OsIsAbsolutePath(const std::string& path) {
  const auto separator = [](char c) { return c == '/' || c == '\\'; };
  if (path.size() >= 3 && path[1] == ':' && separator(path[2]) &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return true;
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

int OsProcessId() { return static_cast<int>(GetCurrentProcessId()); }

std::unique_ptr<TShell> OsMakeShell() { return std::make_unique<TWindowsShell>(); }

// No service manager listens on Windows.
bool OsNotifyServiceManager(const char*) { return false; }

uint64_t OsServiceWatchdogMicroseconds() { return 0; }
