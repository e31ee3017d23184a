// config.cfg: section "PARAMS". A missing file, key or unreadable value gives
// the default; "Title", the kiosk keys and "Speak" are read but never
// written, so they survive as they are.
// A file that exists but cannot be read is left alone at shutdown, so that
// nothing in it is lost to the defaults; so is one that was changed on disk
// while the menu ran (an operator copying a new one in), so that the
// settings read at start-up never overwrite what was put there since.
#include "engine/config.h"

#include "engine/ini_file.h"
#include "formats/codepage.h"
#include "os/file_stamps.h"
#include "os/paths.h"
#include "seams/seams.h"

TConfig Config;

namespace {

constexpr const char* kSection = "PARAMS";
TCaptionSink gCaptionSink = nullptr;
std::string gUnreadablePath;  // the file LoadConfig could not read
std::string gReadError;       // and why
bool gWriteFailed = false;
std::string gReadName;        // the name LoadConfig was given
TFileStamp gReadStamp;        // and its file as it was when read
std::vector<TConfigNote> gNotes;               // what the read found wrong
std::vector<TIniText::TEntry> gParamsEntries;  // the keys of the [PARAMS] read


}  // namespace

void SetCaptionSink(TCaptionSink sink) { gCaptionSink = sink; }

std::string ShortString(std::string text) { return CutToCharacters(text, 255); }

void LoadConfig(const std::string& fileName) {
  const std::string path = ExeDirPath(fileName);
  gUnreadablePath.clear();
  gReadError.clear();
  gWriteFailed = false;
  TIniFile::RemoveStaleTemporaries(path);
  // Taken before the read: a change that comes between the two only makes
  // the write-back leave the file alone.
  gReadName = fileName;
  gReadStamp = StampFile(path);
  const TIniFile ini(path);
  if (!ini.ReadError().empty()) {
    gUnreadablePath = path;
    gReadError = ini.ReadError();
    WriteStderrLine("cannot read " + path + " (" + ini.ReadError() +
                    "): using the defaults; it will not be written back");
  }
  TakeConfigText(ini.ReadBytes(), ini);
  Config.ScreenWidth = ini.ReadInteger(kSection, "ScreenWidth", 640);
  Config.ScreenHeight = ini.ReadInteger(kSection, "ScreenHeight", 480);
  Config.FullScreen = ini.ReadBool(kSection, "FullScreen", false);
  Config.MaxScreen = ini.ReadBool(kSection, "MaxScreen", false);
  Config.FitScreen = ini.ReadBool(kSection, "FitScreen", false);
  Config.MenuFileName = ShortString(ini.ReadString(kSection, "MenuFileName", "menus.dat"));
  Config.BackgroundColor = ShortString(ini.ReadString(kSection, "BackgroundColor", "clBlack"));
  Config.IdleSeconds = ini.ReadInteger(kSection, "IdleSeconds", 0);
  Config.IdleMenu = ShortString(ini.ReadString(kSection, "IdleMenu", ""));
  Config.Kiosk = ini.ReadBool(kSection, "Kiosk", false);
  Config.HideCursor = ini.ReadBool(kSection, "HideCursor", false);
  Config.Speak = ini.ReadBool(kSection, "Speak", false);
  const std::string title = ini.ReadString(kSection, "Title", "");
  if (gCaptionSink) gCaptionSink(title);
  ApplicationTitle() = title;
}

void SaveConfig(const std::string& fileName) {
  const std::string path = ExeDirPath(fileName);
  // Reported at start-up: the file stays as it is, even when it has become
  // readable since, for the defaults in Config would replace its settings.
  if (path == gUnreadablePath) return;
  // The name may lead elsewhere now too: --watch entered a folder swapped
  // in under the set's name, whose config.cfg is not the one read.
  if (fileName == gReadName && (path != gReadStamp.Path || ChangedSince(gReadStamp))) {
    WriteStderrLine(path + " was changed on disk while the menu ran: it is left as it is, not written back");
    return;
  }
  TIniFile ini(path);
  ini.WriteInteger(kSection, "ScreenWidth", Config.ScreenWidth);
  ini.WriteInteger(kSection, "ScreenHeight", Config.ScreenHeight);
  ini.WriteBool(kSection, "FullScreen", Config.FullScreen);
  ini.WriteBool(kSection, "MaxScreen", Config.MaxScreen);
  ini.WriteBool(kSection, "FitScreen", Config.FitScreen);
  ini.WriteString(kSection, "MenuFileName", Config.MenuFileName);
  ini.WriteString(kSection, "BackgroundColor", Config.BackgroundColor);
  try {
    ini.UpdateFile();
  } catch (...) {
    gWriteFailed = true;
    throw;
  }
}

void TakeConfigText(std::string_view bytes, const TIniText& ini) {
  gNotes = NoteConfigProblems(bytes, ini);
  gParamsEntries.clear();
  bool inParams = false, seen = false;
  for (TIniText::TEntry& e : ini.Entries()) {
    if (e.Section) {
      if (inParams) break;
      inParams = !seen && SameIniName(e.Name, kSection);
      seen = seen || inParams;
    } else if (inParams) {
      gParamsEntries.push_back(std::move(e));
    }
  }
}

const std::vector<TConfigNote>& ConfigNotes() { return gNotes; }

int32_t ConfigLine(const std::string& key) {
  for (const TIniText::TEntry& e : gParamsEntries) {
    if (SameIniName(e.Name, key)) return e.Line;
  }
  return 0;
}

bool ConfigFailed() { return !gUnreadablePath.empty() || gWriteFailed; }

const std::string& ConfigReadError() { return gReadError; }

void ResetConfigState() {
  Config = TConfig{};
  gCaptionSink = nullptr;
  gUnreadablePath.clear();
  gReadError.clear();
  gWriteFailed = false;
  gReadName.clear();
  gReadStamp = TFileStamp{};
  gNotes.clear();
  gParamsEntries.clear();
}

std::string DescribeConfigState() {
  return "engine.Config.ScreenWidth=" + std::to_string(Config.ScreenWidth) + "\n" +
         "engine.Config.ScreenHeight=" + std::to_string(Config.ScreenHeight) + "\n" +
         "engine.Config.FullScreen=" + std::to_string(Config.FullScreen) + "\n" +
         "engine.Config.MaxScreen=" + std::to_string(Config.MaxScreen) + "\n" +
         "engine.Config.FitScreen=" + std::to_string(Config.FitScreen) + "\n" +
         "engine.Config.MenuFileName=" + Config.MenuFileName + "\n" +
         "engine.Config.BackgroundColor=" + Config.BackgroundColor + "\n" +
         "engine.Config.IdleSeconds=" + std::to_string(Config.IdleSeconds) + "\n" +
         "engine.Config.IdleMenu=" + Config.IdleMenu + "\n" +
         "engine.Config.Kiosk=" + std::to_string(Config.Kiosk) + "\n" +
         "engine.Config.HideCursor=" + std::to_string(Config.HideCursor) + "\n" +
         "engine.Config.Speak=" + std::to_string(Config.Speak) + "\n" +
         "engine.CaptionSink=" + (gCaptionSink ? "set" : "none") + "\n" +
         "engine.UnreadableConfig=" + gUnreadablePath + "\n" +
         "engine.ConfigReadError=" + gReadError + "\n" +
         "engine.ConfigWriteFailed=" + std::to_string(gWriteFailed) + "\n" +
         "engine.ConfigReadName=" + gReadName + "\n" +
         "engine.ConfigNotes=" + std::to_string(gNotes.size()) + "\n" +
         "engine.ConfigParamsEntries=" + std::to_string(gParamsEntries.size()) + "\n" +
         "engine.ConfigReadStamp=" + gReadStamp.Path + "," + std::to_string(gReadStamp.Exists) + "," +
         std::to_string(gReadStamp.Inode) + "," + std::to_string(gReadStamp.Size) + "," +
         std::to_string(gReadStamp.Modified) + "\n";
}
