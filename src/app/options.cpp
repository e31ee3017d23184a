/*
 * Turns the argument list into the global Options that the rest of the program reads, or answers
 * it at once with an exit status. One pass takes the arguments left to right, with helpers that
 * check a number before it is stored. Once the pass is over, a second group of checks looks at the
 * options together, so their order on the command line does not matter there. The first problem
 * found ends the parse with a message on stderr, and Options then keeps whatever was read up to
 * that point.
 */
#include "app/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sdl/sdl_probes.h"

TOptions Options;

// The header's extern declaration gives this const pointer external linkage; without it the name
// would be local to this file. The text is written with fputs, so a percent sign in it would need
// no doubling.
const char* const kUsage =
    "Usage: menushell [--no-dialogs] [--menu NAME] [--watch] [FOLDER]\n"
    "       menushell --check [FOLDER]\n"
    "       menushell --screenshot OUT.png [--menu NAME] [--ticks N]\n"
    "                 [--hover N]... [--focus N] [--checked N]... [FOLDER]\n"
    "       menushell --screenshot-all DIR [--ticks N] [FOLDER]\n"
    "       menushell --edit [--menu NAME] [FOLDER]\n"
    "       menushell --edit --screenshot OUT.png [--menu NAME] [--ticks N] [--focus N] [FOLDER]\n"
    "Shows the menu set in FOLDER. Without it, an executable with its menu script\n"
    "beside it finds config.cfg and music there and the rest in the current\n"
    "directory; any other shows the user's copy of the installed demo, made on\n"
    "first use in ~/.local/share/menushell/demo (see man menushell).\n"
    "  --no-dialogs            write messages to stderr only, never in a message box\n"
    "  --menu NAME             start on the menu NAME (its entry command runs)\n"
    "  --watch                 reload the menus whenever a file of the set changes\n"
    "  --presenter surface|gpu draw the window through the window system's own image\n"
    "                          of it, or through an accelerated renderer (default:\n"
    "                          the first the video driver offers)\n"
    "  --check                 report every problem of the menu set and exit\n"
    "                          (status 0: no error, 1: errors)\n"
    "  --screenshot OUT.png    write a menu's picture as PNG without a window,\n"
    "                          without sound and without its entry command\n"
    "  --ticks N               ticks of animation before the screenshot (default 1)\n"
    "  --hover N               draw widget N as the pointer over it shows it\n"
    "  --focus N               draw widget N as the arrow keys' focus shows it\n"
    "  --checked N             draw checkbox N checked, as a click leaves it\n"
    "                          (N: the widget's number in its menu, from 0, as\n"
    "                          --check prints it; --hover and --checked repeat)\n"
    "  --screenshot-all DIR    write every menu's picture into DIR, with DIR/index.html\n"
    "                          showing them all and how each menu is reached\n"
    "  --edit                  lay out the menus on their pictures in a window of\n"
    "                          their own, and save the changed files (Ctrl+S);\n"
    "                          commands never run there, a click selects; with\n"
    "                          --screenshot, write the editor's window as PNG\n"
    "                          (--focus N: widget N selected) and exit\n"
    "  --exit-after-frames N   close in order after N ticks (for measurements);\n"
    "                          tells on stderr when the first frame was shown\n"
    "  --help                  show this help and exit\n"
    "  --version               show the version (and the SDL it runs on) and exit\n";

namespace {

// Returns the status as well as printing, so a caller can report and leave in one statement. The
// program's name and the hint are added here; the text passed in needs no final full stop or line
// break.
int UsageError(const std::string& text) {
  std::fprintf(stderr, "menushell: %s; try 'menushell --help'\n", text.c_str());
  return 2;
}

// A count from 1 to a million.
bool ParseCount(const std::string& text, long& value) {
  // The digit test comes first because strtol would also accept leading blanks and a sign. Leading
  // zeros pass: "007" gives 7. On failure the caller's value is left as it was.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < 1 || v > 1000000) return false;
  value = v;
  return true;
}

// A widget's number: 0 or more.
bool ParseWidgetNumber(const std::string& text, int32_t& value) {
  // Nine digits give at most 999999999, which fits an int32_t, so no overflow check is needed
  // after the conversion. A longer text is refused even when it is only padded with zeros.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
  return true;
}

}  // namespace

int ParseCommandLine(int argc, const char* const* argv) {
  // Starts from the defaults, so nothing from an earlier call remains.
  Options = TOptions{};
  bool ticksGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The option's value: the next argument, which must exist.
    const auto value = [&](std::string& into) {
      // Advancing i makes the loop skip the value. The value is taken whatever it looks like:
      // "--menu --check" asks for a menu named "--check" and does not turn the check on.
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string text;
    // Help and version answer as soon as they are met: later arguments are not looked at, while an
    // error before them has already ended the parse with 2.
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("menushell %s (SDL %s)\n", MENUSHELL_VERSION, LinkedSdlVersion().c_str());
      return 0;
    }
    if (arg == "--no-dialogs") {
      Options.Dialogs = false;
    } else if (arg == "--check") {
      Options.Check = true;
    } else if (arg == "--edit") {
      Options.Edit = true;
    } else if (arg == "--watch") {
      Options.Watch = true;
    } else if (arg == "--menu") {
      // An empty name is refused because an empty string in Options means that the option was not
      // given. When the option is repeated, the last name counts.
      if (!value(Options.Menu) || Options.Menu.empty()) return UsageError("--menu needs a menu name");
    } else if (arg == "--screenshot") {
      if (!value(Options.Screenshot) || Options.Screenshot.empty())
        return UsageError("--screenshot needs the name of the PNG file to write");
    } else if (arg == "--screenshot-all") {
      if (!value(Options.ScreenshotAll) || Options.ScreenshotAll.empty())
        return UsageError("--screenshot-all needs the folder to write the pictures into");
    } else if (arg == "--hover" || arg == "--checked") {
      int32_t number = 0;
      if (!value(text) || !ParseWidgetNumber(text, number))
        return UsageError(arg + " needs a widget number (0, 1, ... as --check prints them)");
      (arg == "--hover" ? Options.States.Hovered : Options.States.Checked).push_back(number);
    } else if (arg == "--focus") {
      // Accepted numbers are 0 or more and the default is -1, so a value from 0 up means that the
      // option was seen before.
      if (Options.States.Focused >= 0)
        return UsageError("--focus is given once: the arrows focus one widget");
      if (!value(text) || !ParseWidgetNumber(text, Options.States.Focused))
        return UsageError("--focus needs a widget number (0, 1, ... as --check prints them)");
    } else if (arg == "--presenter") {
      // The assignment's result is tested for holding a presenter at all, not for which one it
      // holds.
      if (!value(text) || !(Options.Presenter = PresenterNamed(text)))
        return UsageError("--presenter needs 'surface' or 'gpu'");
    } else if (arg == "--ticks") {
      if (!value(text) || !ParseCount(text, Options.Ticks))
        return UsageError("--ticks needs a number from 1 to 1000000");
      ticksGiven = true;
    } else if (arg == "--exit-after-frames") {
      if (!value(text) || !ParseCount(text, Options.ExitAfterFrames))
        return UsageError("--exit-after-frames needs a number from 1 to 1000000");
    } else if (arg.starts_with("-") && arg != "-") {
      // A lone "-" is not an option and falls through to be taken as the folder.
      return UsageError("unknown option '" + arg + "'");
    } else if (Options.Folder.empty()) {
      Options.Folder = arg;
    } else {
      return UsageError("more than one folder given");
    }
  }
  const bool all = !Options.ScreenshotAll.empty();
  // --edit with --screenshot writes the editor's window instead of the menu.
  const bool editorPicture = Options.Edit && !Options.Screenshot.empty();
  // Each mode counts as 1 and more than one is an error. The editor's picture is the one permitted
  // pair, so its second count is taken off: --edit with --screenshot gives 1 + 1 - 1 = 1, and
  // adding --watch makes it 2.
  if (Options.Check + !Options.Screenshot.empty() + all + Options.Watch + Options.Edit - editorPicture > 1)
    return UsageError("--check, --screenshot, --screenshot-all, --watch and --edit cannot be combined");
  if (editorPicture && (!Options.States.Hovered.empty() || !Options.States.Checked.empty()))
    return UsageError("--hover and --checked do not go with --edit; --focus selects a widget there");
  // The flag is needed because "--ticks 1" stores the same value as the default.
  if (ticksGiven && Options.Screenshot.empty() && !all)
    return UsageError("--ticks goes with --screenshot or --screenshot-all");
  // This also refuses the widget states with --screenshot-all, and with --edit when no screenshot
  // is asked for.
  if (!Options.States.Empty() && Options.Screenshot.empty())
    return UsageError("--hover, --focus and --checked go with --screenshot");
  if (Options.Check && !Options.Menu.empty()) return UsageError("--menu does not go with --check");
  if (all && !Options.Menu.empty())
    return UsageError("--menu does not go with --screenshot-all, which draws every menu");
  if (Options.Presenter && Options.Edit)
    return UsageError("--presenter does not go with --edit, whose window draws in its own way");
  if (Options.Presenter && (Options.Check || !Options.Screenshot.empty() || all))
    return UsageError("--presenter goes with a window, not with --check, --screenshot or --screenshot-all");
  return -1;
}
