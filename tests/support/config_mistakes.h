// config.cfg as technicians get it wrong, with what must be said of each at
// its line: one table for --check and for a start's stderr. Each goes with
// kMistakeScript, a main menu whose one button leads to "Attract", over
// back.bmp, so that nothing else is said of the set.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/menu_records.h"

struct TConfigMistake {
  const char* Name;
  std::string Config;
  std::vector<std::pair<int32_t, std::string>> Said;  // line (0: the file), warning
};

inline const std::string kMistakeScript =
    ScriptText({{"MainMenu", "back.bmp", "", "", "",
                 {{"button", "0", "0", "8", "8", "back.bmp", "back.bmp", "0", "Attract", "0", "0"}}},
                {"Attract", "back.bmp", "", "", ""}});

inline std::vector<TConfigMistake> ConfigMistakes() {
  const std::string p = "[PARAMS]\r\n";
  return {
      {"a unit after the width", p + "ScreenWidth=320px\r\n",
       {{2, "ScreenWidth='320px' is not a whole number, so the default 640 is used; write ScreenWidth=320"}}},
      {"minutes for the idle time", p + "IdleSeconds=2m\r\nIdleMenu=Attract\r\n",
       {{2, "IdleSeconds='2m' is not a whole number, so the default 0 (never idle) is used; write "
            "IdleSeconds=120"},
        {3, "IdleMenu names 'Attract', but without an IdleSeconds above 0 the menu set never goes there"}}},
      {"an empty height", p + "ScreenHeight=\r\n", {{2, "ScreenHeight is empty, so the default 480 is used"}}},
      {"a word for the kiosk lock", p + "Kiosk=yes\r\n",
       {{2, "Kiosk='yes' is read as 0: the kiosk lock is off; write 1"}}},
      {"a word for off", p + "FullScreen=false\r\n",
       {{2, "FullScreen='false' is read as 0: the screen's mode is not switched; write 0"}}},
      {"a word of neither kind", p + "HideCursor=touch\r\n",
       {{2, "HideCursor='touch' is read as 0: the pointer shows; write 1 or 0"}}},
      {"a misspelt key", p + "ScreenHieght=200\r\n",
       {{2, "unknown key 'ScreenHieght' in [PARAMS]: it is not read; did you mean 'ScreenHeight'?"}}},
      {"a key given twice", p + "ScreenWidth=320\r\nscreenwidth=400\r\n",
       {{3, "screenwidth is given again here; the first, at line 2, is used"}}},
      {"no section at all", "ScreenWidth=320\r\n",
       {{0, "no [PARAMS] section: every setting takes its default"},
        {1, "ScreenWidth stands before any section, so it is not read; put it under [PARAMS]"}}},
      {"a misspelt section", "[PARAM]\r\nKiosk=1\r\n",
       {{0, "no [PARAMS] section: every setting takes its default"},
        {1, "section [PARAM] is not [PARAMS], so its keys are not read"}}},
      {"the keys under another section", "[Settings]\r\nKiosk=1\r\n",
       {{0, "no [PARAMS] section: every setting takes its default"},
        {2, "Kiosk is under [Settings], not [PARAMS], so it is not read"}}},
      {"a second [PARAMS]", p + "ScreenWidth=320\r\n\r\n[PARAMS]\r\nKiosk=1\r\n",
       {{4, "a second [PARAMS] section: its keys are not read; those of the first, at line 1, are"}}},
      {"UTF-8 without its mark", p + "Title=\xCE\xA9mega\r\n",
       {{2, "this file has no byte-order mark, so it is read as Windows-1252 and 'Title=\xCE\xA9mega' shows as "
            "'Title=\xC3\x8E\xC2\xA9mega'; it looks like UTF-8: add a byte-order mark (save it as UTF-8 with "
            "BOM), or save it as Windows-1252"}}},
      {"an idle menu misspelt", p + "IdleSeconds=60\r\nIdleMenu=Atract\r\n",
       {{3, "IdleMenu names 'Atract', but no menu is named so: idling goes nowhere; did you mean 'Attract'?"}}},
      // Other programs' sections and keys are theirs, numbers in every form
      // the integer rule takes are numbers.
      {"nothing wrong",
       "; kiosk settings\r\n" + p + "ScreenWidth=0x140\r\nScreenHeight= 200 \r\nKiosk=1\r\nSpeak=0\r\n"
       "Title=\"A kiosk\"\r\n\r\n[Player]\r\nScreenWidth=1\r\nVolume=loud\r\n",
       {}},
  };
}
