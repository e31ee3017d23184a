#include "app/first_use.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/ini_file.h"
#include "os/os.h"
#include "os/paths.h"

namespace fs = std::filesystem;

namespace {

const char* const kGiveAFolder = "; give a menu set folder: menushell FOLDER";

bool IsFolder(const fs::path& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

// The menu script as a run without a folder would find it beside the binary.
bool HoldsMenuScript(const std::string& exeDir) {
  const TIniFile config(MapDataPath("config.cfg", exeDir));
  const std::string script = config.ReadString("PARAMS", "MenuFileName", "menus.dat");
  std::error_code ignored;
  return !script.empty() && fs::is_regular_file(MapDataPath(script, exeDir), ignored);
}

// By the XDG base directory rules an unset, empty or relative
// XDG_DATA_HOME stands for ~/.local/share.
std::string DataHome(const TUserEnvironment& env) {
  if (!env.XdgDataHome.empty() && env.XdgDataHome[0] == '/') return env.XdgDataHome;
  if (!env.Home.empty()) return env.Home + "/.local/share";
  return "";
}

// The copy is made under a temporary name and renamed into place, so a copy
// cut short is never taken for the user's own, and of two first runs at once
// one copy wins and both use it.
std::string CopyDemo(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to.parent_path(), error);
  const fs::path partial = to.parent_path() / (".demo-copy-" + std::to_string(OsProcessId()));
  if (!error) {
    fs::remove_all(partial, error);
    if (!error) fs::copy(from, partial, fs::copy_options::recursive, error);
    if (!error) fs::rename(partial, to, error);
  }
  if (!error) return "";
  std::error_code ignored;
  fs::remove_all(partial, ignored);
  if (IsFolder(to)) return "";
  return "cannot copy the demo from " + from.string() + " to " + to.string() + " (" +
         error.message() + ")";
}

}  // namespace

TUserEnvironment ReadUserEnvironment() {
  const auto read = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  return {read("HOME"), read("XDG_DATA_HOME")};
}

TStartFolder ChooseStartFolder(const std::string& given, const std::string& exeDir,
                               const TUserEnvironment& env) {
  if (!given.empty()) return {given, ""};
  if (HoldsMenuScript(exeDir)) return {"", ""};
  const std::string dataHome = DataHome(env);
  if (dataHome.empty())
    return {"", std::string("no menu set folder given, and HOME is not set to tell where the "
                            "copy of the demo goes") +
                    kGiveAFolder};
  const fs::path copy = fs::path(dataHome) / "menushell" / "demo";
  if (IsFolder(copy)) return {copy.string(), ""};
  const fs::path installed = (fs::path(exeDir) / ".." / "share" / "menushell" / "demo").lexically_normal();
  if (!IsFolder(installed))
    return {"", "no menu set folder given, and no demo installed in " + installed.string() +
                    kGiveAFolder};
  if (std::string error = CopyDemo(installed, copy); !error.empty()) return {"", error};
  return {copy.string(), ""};
}
