// config.cfg: section "PARAMS". A missing file, key or unreadable value gives
// the default; "Title" is read but never written, so it survives as it is.
#include "engine/config.h"

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/seams.h"

TConfig Config;

namespace {

constexpr const char* kSection = "PARAMS";
TCaptionSink gCaptionSink = nullptr;

}  // namespace

void SetCaptionSink(TCaptionSink sink) { gCaptionSink = sink; }

std::string ShortString(std::string text) {
  if (text.size() > 255) text.resize(255);
  return text;
}

void LoadConfig(const std::string& fileName) {
  const TIniFile ini(ExeDirPath(fileName));
  Config.ScreenWidth = ini.ReadInteger(kSection, "ScreenWidth", 640);
  Config.ScreenHeight = ini.ReadInteger(kSection, "ScreenHeight", 480);
  Config.FullScreen = ini.ReadBool(kSection, "FullScreen", false);
  Config.MaxScreen = ini.ReadBool(kSection, "MaxScreen", false);
  Config.FitScreen = ini.ReadBool(kSection, "FitScreen", false);
  Config.MenuFileName = ShortString(ini.ReadString(kSection, "MenuFileName", "menus.dat"));
  Config.BackgroundColor = ShortString(ini.ReadString(kSection, "BackgroundColor", "clBlack"));
  const std::string title = ini.ReadString(kSection, "Title", "");
  if (gCaptionSink) gCaptionSink(title);
  ApplicationTitle() = title;
}

void SaveConfig(const std::string& fileName) {
  TIniFile ini(ExeDirPath(fileName));
  ini.WriteInteger(kSection, "ScreenWidth", Config.ScreenWidth);
  ini.WriteInteger(kSection, "ScreenHeight", Config.ScreenHeight);
  ini.WriteBool(kSection, "FullScreen", Config.FullScreen);
  ini.WriteBool(kSection, "MaxScreen", Config.MaxScreen);
  ini.WriteBool(kSection, "FitScreen", Config.FitScreen);
  ini.WriteString(kSection, "MenuFileName", Config.MenuFileName);
  ini.WriteString(kSection, "BackgroundColor", Config.BackgroundColor);
  ini.UpdateFile();
}
