// --screenshot ends the start with no window: no colour to show, and the
// picture is the back buffer after the ticks. Each tick is the window's step
// with no pointer over the picture, so the focus shows as a run shows it;
// the hover asked for is laid on top of what the tracking found.
#include "app/screenshot.h"
#include "app/start_error.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "formats/codepage.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/loaders.h"
#include "menu/renderer.h"
#include "menu/start.h"
#include "menu/tick.h"
#include "os/image_file.h"
#include "os/os.h"
#include "seams/seams.h"

namespace {

class TScreenshotStart final : public TStart {
public:
  using TStart::TStart;

private:
  // The window's colour lies outside the picture, so it is never read.
  bool TakesColour() const override { return false; }
  void UseSize(int32_t width, int32_t height) override { CreateBackBuffer(width, height); }
  void Load() override { LoadMenus(); }
};

std::string KindWord(TWidgetKind kind) {
  const char* name = KindName(kind);
  return name ? std::string("a ") + name : "of a kind the system does not know";
}

// The arrows' own rule decides: from no focus, a menu of this widget alone
// focuses it exactly when the arrows can ever reach it.
bool TakesFocus(const TMenuWidget& w) { return NextFocus({w}, -1, TNavigation::Down) == 0; }

// The widget a state option names; throws when the menu has no such widget.
const TMenuWidget& Named(const TMenus& menu, const char* option, int32_t number) {
  const std::string asked = std::string(option) + " " + std::to_string(number) + ": ";
  if (number < 0 || static_cast<size_t>(number) >= menu.Widgets.size()) {
    throw EError(asked + "the menu '" + menu.Name + "' has no widget " + std::to_string(number) +
                 (menu.Widgets.empty() ? std::string(" (it has no widgets)")
                                       : " (its widgets are numbered 0 to " +
                                             std::to_string(menu.Widgets.size() - 1) + ")"));
  }
  const TMenuWidget& w = menu.Widgets[static_cast<size_t>(number)];
  if (std::string(option) == "--focus" && !TakesFocus(w))
    throw EError(asked + "widget " + std::to_string(number) + " of the menu '" + menu.Name + "' is " +
                 KindWord(w.Kind) + ", which the arrows never focus");
  // A button under another widget at its centre, or part of the stop of the
  // image button it lies on, is never a stop of its own.
  if (std::string(option) == "--focus" && !FocusStop(menu.Widgets, static_cast<size_t>(number)))
    throw EError(asked + "widget " + std::to_string(number) + " of the menu '" + menu.Name +
                 "' is covered at its centre or belongs to the stop of the widget under it, "
                 "so the arrows never stop at it");
  if (std::string(option) == "--checked" && w.Kind != TWidgetKind::Checkbox)
    throw EError(asked + "widget " + std::to_string(number) + " of the menu '" + menu.Name + "' is " +
                 KindWord(w.Kind) + ", not a checkbox");
  return w;
}

// Sets the states on the current menu, once every number was found good.
void UseStates(const TWidgetStates& states) {
  TMenus& menu = Menus[static_cast<size_t>(CurrentMenu)];
  for (const int32_t n : states.Hovered) Named(menu, "--hover", n);
  if (states.Focused >= 0) Named(menu, "--focus", states.Focused);
  for (const int32_t n : states.Checked) Named(menu, "--checked", n);
  FocusedWidget = states.Focused;
  for (const int32_t n : states.Checked) menu.Widgets[static_cast<size_t>(n)].Checked = true;
}

// The ticks, each the window's step; the hover asked for follows the
// tracking, before the picture.
void ComposeTicks(long ticks, const std::vector<int32_t>& hovered) {
  for (long tick = 0; tick < ticks; ++tick) {
    (void)StepMenu(kPointerAway, kPointerAway, [&] {
      for (const int32_t n : hovered)
        Menus[static_cast<size_t>(CurrentMenu)].Widgets[static_cast<size_t>(n)].Hovered = true;
    });
  }
}

std::string Html(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

int RunScreenshot(const std::string& pngPath, const std::string& menuName, long ticks,
                  const TWidgetStates& states) {
  SetDialogsEnabled(false);
  try {
    CurrentMenu = TScreenshotStart(menuName).Run();
    RunState = kRunMenu;
    UseStates(states);
    ComposeTicks(ticks, states.Hovered);
    WritePng(pngPath, *BackBuffer.Bitmap);
    return 0;
  } catch (const std::exception& e) {
    ReportStartError(e);
    return 1;
  }
}

int RunScreenshotAll(const std::string& folder, long ticks) {
  SetDialogsEnabled(false);
  try {
    TScreenshotStart().Run();
    RunState = kRunMenu;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!OsIsFolder(folder)) {
      throw EError("Cannot write " + folder + ": " +
                   (error ? error.message() : std::string("it is not a folder")));
    }
    for (size_t i = 0; i < Menus.size(); ++i) {
      // Each picture as --screenshot draws it: from a new, black buffer and
      // the first tick.
      CreateBackBuffer(Config.ScreenWidth, Config.ScreenHeight);
      FrameCount = 0;
      CurrentMenu = static_cast<int32_t>(i);
      ComposeTicks(ticks, {});
      WritePng(folder + "/" + MenuPictureName(CurrentMenu, Menus.size(), Menus[i].Name),
               *BackBuffer.Bitmap);
    }
    const std::string sheet = folder + "/index.html";
    const std::string page = ContactSheet(Config.MenuFileName, Menus, MainMenuIndex,
                                          FindMenuReach(Menus, MainMenuIndex, IdleMenuOf(Menus)), BackBuffer.Width,
                                          BackBuffer.Height);
    if (const int failure = OsReplaceFile(sheet, page); failure != 0)
      throw EError("Cannot write " + sheet + ": " + OsErrorText(failure));
    return 0;
  } catch (const std::exception& e) {
    ReportError(e.what());
    return 1;
  }
}

std::string MenuPictureName(int32_t index, size_t count, const std::string& name) {
  std::string number = std::to_string(index);
  const size_t digits = std::max<size_t>(2, std::to_string(count > 0 ? count - 1 : 0).size());
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  // The name as it is, in any script; only what a file name cannot hold on
  // Linux or Windows (a folder separator, the characters Windows reserves,
  // control characters, a dot or blank at the end) becomes '_'.
  std::string safe;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool reserved = byte < 0x20 || byte == 0x7F || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
    safe += reserved ? '_' : c;
  }
  if (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.back() = '_';
  return number + (safe.empty() ? "" : "-" + safe) + ".png";
}

namespace {

// A file name as a relative address in a page: the characters an address
// gives a meaning of its own, and blanks, escaped.
std::string Address(const std::string& file) {
  std::string out;
  for (const char c : file) {
    if (c == '%' || c == '#' || c == ' ') {
      static const char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      out += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ContactSheet(const std::string& title, const std::vector<TMenus>& menus,
                         int32_t mainMenu, const std::vector<TMenuReach>& reach, int32_t width,
                         int32_t height) {
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + Html(title) +
      ": every menu</title>\n<style>\n"
      "body { font-family: sans-serif; background: #ddd; margin: 1em; }\n"
      "figure { display: inline-block; vertical-align: top; margin: 0 1em 1em 0; padding: 0.5em;"
      " background: #fff; max-width: 44em; }\n"
      "img { display: block; max-width: 100%; height: auto; border: 1px solid #888; }\n"
      "figcaption ul { margin: 0.3em 0 0 0; padding-left: 1.2em; }\n"
      ".unreached { color: #b00; font-weight: bold; }\n"
      "</style>\n</head>\n<body>\n<h1>" + Html(title) + ": every menu</h1>\n<p>" +
      std::to_string(menus.size()) + (menus.size() == 1 ? " menu, " : " menus, ") +
      std::to_string(width) + " &times; " + std::to_string(height) +
      ", each as <code>menushell --screenshot</code> draws it.</p>\n";
  for (size_t i = 0; i < menus.size(); ++i) {
    const int32_t index = static_cast<int32_t>(i);
    const std::string name = Html(menus[i].Name);
    page += "<figure id=\"menu-" + std::to_string(i) + "\">\n<img src=\"" +
            Html(Address(MenuPictureName(index, menus.size(), menus[i].Name))) + "\" width=\"" +
            std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" alt=\"" + name +
            "\">\n<figcaption><b>" + std::to_string(i) + " " + name + "</b>" +
            (index == mainMenu ? " (the main menu)" : "") + "\n<ul>\n";
    const TMenuReach& r = reach[i];
    if (!r.Reached)
      page += "<li class=\"unreached\">not reachable: no command or chain from the main menu "
              "leads to it</li>\n";
    for (const TLead& lead : r.Leads) page += "<li>" + Html(DescribeLead(menus, lead)) + "</li>\n";
    page += "</ul>\n</figcaption>\n</figure>\n";
  }
  page += "</body>\n</html>\n";
  return page;
}
