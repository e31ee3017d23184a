// The hotkey scan of the main window: which widget a key fires, and when
// keys are dropped.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/form_main.h"
#include "engine/engine.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "support/recorders.h"

namespace {

// Builds menus by hand, sends one key to a form and reads the widgets' tags or the menu globals to
// see what fired. The tests share the global Menus, CurrentMenu and RunState with the code under
// test, so each sets them before the key goes in. Most call FormKeyPress directly; the error test
// enters through OnKeyPress.
class HotkeyTest : public TSeamsTest {
protected:
  // A widget that records its firing by setting its own tag to `mark`.
  void Key(int32_t menu, const char* kind, uint8_t hotKey, uint8_t mark) {
    // Marks must be nonzero: an untouched widget has tag 0, so a mark of 0 could not be told from
    // no firing.
    AddWidget(menu, kind, 0, 0, 10, 10, "SetMyTag:" + std::to_string(mark)).HotKey = hotKey;
  }
  std::vector<uint8_t> Tags(int32_t menu) {
    std::vector<uint8_t> tags;
    for (const auto& w : Menus[static_cast<size_t>(menu)].Widgets) tags.push_back(w.Tag);
    return tags;
  }

  TRecordingHost host_;
};

TEST_F(HotkeyTest, KeysWorkOnlyWhileTheMenuRuns) {
  for (const uint8_t state : {kRunEntryWaiting, kRunBackToGame, kRunExit, kRunMenu}) {
    SCOPED_TRACE(int{state});
    // Restarts the numbering, so the new menu is index 0 again, as Key and Widget below assume.
    FreeMenus();
    CurrentMenu = AddMenu("Home");
    Key(0, "button", 'a', 9);
    RunState = state;
    TfrmMain form(host_);
    form.FormKeyPress('a');
    EXPECT_EQ(Widget(0, 0).Tag, state == kRunMenu ? 9 : 0);
    // Nothing is remembered for later.
    RunState = kRunMenu;
    // No widget has 'z', so a tag that changes here could only come from the earlier 'a'.
    form.FormKeyPress('z');
    EXPECT_EQ(Widget(0, 0).Tag, state == kRunMenu ? 9 : 0);
  }
}

TEST_F(HotkeyTest, TheFirstMatchingWidgetFiresWhateverItsKind) {
  struct Case {
    const char* name;
    uint8_t key;
    std::vector<uint8_t> tags;
  } cases[] = {
      {"two buttons share 'a': the lower index", 'a', {0, 1, 0, 0, 0, 0, 0}},
      {"a picture before a button takes 'b' and runs nothing", 'b', {0, 0, 0, 0, 0, 0, 0}},
      {"key 0: the first widget without a hotkey, a checkbox", 0, {0, 0, 0, 0, 0, 5, 0}},
      {"case differs: 'A'", 'A', {1, 0, 0, 0, 0, 0, 0}},
      {"no widget has 'q'", 'q', {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreeMenus();
    CurrentMenu = AddMenu("Home");
    Key(0, "button", 'A', 1);
    Key(0, "button", 'a', 1);
    Key(0, "button", 'a', 2);
    // Stands at index 3, ahead of the button with the same key; a tag of 4 at index 4 would mean
    // the scan went on past it.
    Key(0, "picture", 'b', 3);
    Key(0, "button", 'b', 4);
    Key(0, "checkbox", 0, 5);
    Key(0, "button", 0, 6);
    RunState = kRunMenu;
    TfrmMain form(host_);
    form.FormKeyPress(c.key);
    EXPECT_EQ(Tags(0), c.tags);
    EXPECT_EQ(Widget(0, 5).Checked, c.key == 0);
  }
}

TEST_F(HotkeyTest, OnlyTheCurrentMenuIsScanned) {
  AddMenu("Other");
  Key(0, "button", 'k', 7);
  CurrentMenu = AddMenu("Home");
  RunState = kRunMenu;
  TfrmMain form(host_);
  form.FormKeyPress('k');  // a menu without widgets
  EXPECT_EQ(Widget(0, 0).Tag, 0);
}

TEST_F(HotkeyTest, AKeyRunsTheCommandLikeAClick) {
  CurrentMenu = AddMenu("Home");
  AddWidget(0, "button", 0, 0, 10, 10, "Second").HotKey = 's';
  AddMenu("Second", "WaitAndGoToNext:30");
  AddMenu("Third");
  RunState = kRunMenu;
  // Set beforehand so that the check below proves the key press clears it.
  MouseDown = true;
  TfrmMain form(host_);
  form.FormKeyPress('s');
  EXPECT_FALSE(MouseDown);
  // Home (0) leads to Second (1), whose enter command moves on to Third (2) within the same key
  // press; LastMenu stays 0.
  EXPECT_EQ(CurrentMenu, 2);
  EXPECT_EQ(LastMenu, 0);
  EXPECT_EQ(RunState, kRunMenu);
}

TEST_F(HotkeyTest, AConversionErrorIsReportedByTheKeyEvent) {
  CurrentMenu = AddMenu("Home");
  AddWidget(0, "button", 0, 0, 10, 10, "OnTag:a").HotKey = 'e';
  RunState = kRunMenu;
  TfrmMain form(host_);
  form.OnKeyPress('e');
  EXPECT_EQ(dialogs_.errors, std::vector<std::string>{"'a' is not a valid integer value."});
  EXPECT_EQ(RunState, kRunMenu);
}

}  // namespace
