// The start of a run with a menu set, one sequence for the window,
// --screenshot and --check: config.cfg, its colour and back buffer size, the
// menus, a set without a menu refused, and the menu to start on.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "engine/config_notes.h"
#include "menu/model.h"

// The steps whose problem an end may want to place.
enum class TStartStep { Colour, Size, NoMenu };

// Run takes the steps in that order; each end overrides only where it
// differs from a plain run.
class TStart {
public:
  // startMenu: the menu to start on (as named on the command line); empty:
  // the main menu.
  explicit TStart(std::string startMenu = "") : startMenu_(std::move(startMenu)) {}
  virtual ~TStart() = default;

  // Takes every step; returns the menu to start on. A run stops at the
  // first problem, which leaves as an EError.
  int32_t Run();

protected:
  // Reads config.cfg.
  virtual void ReadConfig();
  // What the read found wrong in config.cfg, and an IdleMenu that names no
  // menu of the set loaded: by default one stderr line each, as --check
  // writes them; a run goes on.
  virtual void TellConfigNotes(const std::vector<TConfigNote>& notes);
  virtual void TellIdleMenu();
  // Whether the colour is taken at all: a colour that cannot be read stops
  // an end that takes it.
  virtual bool TakesColour() const { return true; }
  virtual void UseColour(uint32_t) {}
  // The back buffer size, once it has been found usable.
  virtual void UseSize(int32_t width, int32_t height) = 0;
  // Loads the menu set, throwing what a load that ends the run throws.
  virtual void Load() = 0;
  // Whether the set that loaded holds no menu.
  virtual bool NoMenu() const;
  // The menu to start on, by StartMenuIndex.
  virtual int32_t FindStartMenu();
  // A step failed with this error. By default it leaves the start.
  virtual void Refuse(TStartStep step, const EError& error);

private:
  std::string startMenu_;
};

// The menu a run starts on: the first one of that name, else (no name) the
// main menu. Throws when the script has no menu of that name.
int32_t StartMenuIndex(const std::string& name);

// config.cfg by the name a user knows it by: the bare name in the menu set
// folder, else the path.
std::string ConfigShownName();

// The menu config.cfg's IdleMenu names when idling is on, or -1.
int32_t IdleMenuOf(const std::vector<TMenus>& menus);

// What is wrong with config.cfg's IdleMenu for these menus: it names none
// of them (with the nearest name), or idling is off; "" when nothing is.
std::string IdleMenuProblem(const std::vector<TMenus>& menus);
