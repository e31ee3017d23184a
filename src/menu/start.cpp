// The steps in their order. An end that reports a problem rather than
// stopping (the check) gets the next step all the same.
#include "menu/start.h"

#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "formats/colors.h"
#include "formats/nearest_name.h"
#include "menu/diagnostics.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "os/paths.h"
#include "seams/seams.h"

#include <cstdio>
#include <filesystem>

// Each step's EError goes to Refuse, which here throws and so ends the run. The steps after a
// refusal are still written to cope with its returning.
int32_t TStart::Run() {
  ReadConfig();
  TellConfigNotes(ConfigNotes());
  if (TakesColour()) {
    try {
      UseColour(ColorToPixel(StringToColor(Config.BackgroundColor)));
    } catch (const EError& e) {
      Refuse(TStartStep::Colour, e);
    }
  }
  // UseSize is reached only when the check has not thrown, so a refused size is never put to use.
  try {
    CheckBackBufferSize(Config.ScreenWidth, Config.ScreenHeight);
    UseSize(Config.ScreenWidth, Config.ScreenHeight);
  } catch (const EError& e) {
    Refuse(TStartStep::Size, e);
  }
  Load();
  if (NoMenu()) {
    Refuse(TStartStep::NoMenu,
           ELocatedError(MapDataPath(Config.MenuFileName), 1, NoMenuMessage(Config.MenuFileName)));
  }
  // Asked again because Refuse may have returned: with no menus, IdleMenu would be reported as
  // naming an unknown menu, on top of the real problem.
  if (!NoMenu()) TellIdleMenu();
  // Outside any try block: an unknown start menu leaves as an exception without passing through
  // Refuse.
  return FindStartMenu();
}

void TStart::ReadConfig() { LoadConfig("config.cfg"); }

void TStart::TellConfigNotes(const std::vector<TConfigNote>& notes) {
  // Only what is wrong: how the file is read is for --check to tell.
  for (const TConfigNote& note : notes) {
    if (note.Info) continue;
    std::fprintf(stderr, "%s\n",
                 FormatDiagnostic({ConfigShownName(), note.Line, TSeverity::Warning, note.Text}).c_str());
  }
  std::fflush(stderr);
}

void TStart::TellIdleMenu() {
  const std::string problem = IdleMenuProblem(Menus);
  if (problem.empty()) return;
  std::fprintf(stderr, "%s\n",
               FormatDiagnostic({ConfigShownName(), ConfigLine("IdleMenu"), TSeverity::Warning, problem}).c_str());
  std::fflush(stderr);
}

// The error-code overloads do not throw. When the current folder cannot be found or compared, the
// comparison is false and the full path is shown.
std::string ConfigShownName() {
  std::error_code error;
  if (std::filesystem::equivalent(ExeDir(), std::filesystem::current_path(error), error))
    return "config.cfg";
  return ExeDirPath("config.cfg");
}

int32_t IdleMenuOf(const std::vector<TMenus>& menus) {
  if (Config.IdleSeconds <= 0 || Config.IdleMenu.empty()) return -1;
  return FindMenu(menus, Config.IdleMenu);
}

// Empty when there is nothing to tell. An unknown name is reported whatever IdleSeconds is: with 0
// seconds and a misspelt menu, only the name is mentioned.
std::string IdleMenuProblem(const std::vector<TMenus>& menus) {
  if (Config.IdleMenu.empty()) return {};
  const std::string quoted = "'" + Config.IdleMenu + "'";
  if (FindMenu(menus, Config.IdleMenu) >= 0) {
    if (Config.IdleSeconds > 0) return {};
    return "IdleMenu names " + quoted + ", but without an IdleSeconds above 0 the menu set never goes there";
  }
  std::vector<std::string> names;
  for (const TMenus& menu : menus) names.push_back(menu.Name);
  return "IdleMenu names " + quoted + ", but no menu is named so: idling goes nowhere" +
         DidYouMean(Config.IdleMenu, names);
}

bool TStart::NoMenu() const { return Menus.empty(); }

int32_t TStart::FindStartMenu() { return StartMenuIndex(startMenu_); }

// A throw copies the static type of its operand, so throwing the base reference would slice an
// ELocatedError down to an EError and lose its file and line. Hence the cast first.
void TStart::Refuse(TStartStep, const EError& error) {
  // A problem placed in a file leaves with its place.
  if (const auto* located = dynamic_cast<const ELocatedError*>(&error)) throw *located;
  throw error;
}

// An empty name takes MainMenuIndex as it stands, without a check against the menus.
int32_t StartMenuIndex(const std::string& name) {
  if (name.empty()) return MainMenuIndex;
  const int32_t index = FindMenu(Menus, name);
  if (index < 0) {
    std::vector<std::string> names;
    for (const TMenus& menu : Menus) names.push_back(menu.Name);
    throw EError("The menu script " + Config.MenuFileName + " has no menu named '" + name + "'" +
                 DidYouMean(name, names));
  }
  return index;
}
