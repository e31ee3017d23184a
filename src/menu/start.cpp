// The steps in their order. An end that reports a problem rather than
// stopping (the check) gets the next step all the same.
#include "menu/start.h"

#include "bitmap/back_buffer.h"
#include "engine/config.h"
#include "formats/colors.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "os/paths.h"

int32_t TStart::Run() {
  ReadConfig();
  if (TakesColour()) {
    try {
      UseColour(ColorToPixel(StringToColor(Config.BackgroundColor)));
    } catch (const EError& e) {
      Refuse(TStartStep::Colour, e);
    }
  }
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
  return FindStartMenu();
}

void TStart::ReadConfig() { LoadConfig("config.cfg"); }

bool TStart::NoMenu() const { return Menus.empty(); }

int32_t TStart::FindStartMenu() { return StartMenuIndex(startMenu_); }

void TStart::Refuse(TStartStep, const EError& error) {
  // A problem placed in a file leaves with its place.
  if (const auto* located = dynamic_cast<const ELocatedError*>(&error)) throw *located;
  throw error;
}

int32_t StartMenuIndex(const std::string& name) {
  if (name.empty()) return MainMenuIndex;
  const int32_t index = FindMenu(Menus, name);
  if (index < 0) {
    throw EError("The menu script " + Config.MenuFileName + " has no menu named '" + name + "'");
  }
  return index;
}
