// The kind a kind line names: the four kinds only as written in lower case,
// whole; every other text is a kind the system does not know. A menu of one
// set found in the set that replaces it, by name.
#include "menu/model.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Runs two tables of cases, one through KindOf and one through SameMenuIn. The first checks texts
// that nearly match a kind by case, length or padding; the second builds both menu sets from bare
// name lists through Named, so a menu can only be found again by its name and its place among
// equal names.
TEST(KindOfTest, NamesOnlyTheExactKindTexts) {
  // Text is a view with its own length so that a trailing NUL can belong to it; read as a C
  // string, that seven-character case would shrink to plain "button".
  struct TCase {
    std::string_view Text;
    TWidgetKind Kind;
  } cases[] = {
      {"button", TWidgetKind::Button},
      {"checkbox", TWidgetKind::Checkbox},
      {"picture", TWidgetKind::Picture},
      {"scrollbar", TWidgetKind::Scrollbar},
      {"Button", TWidgetKind::Unknown},
      {"SCROLLBAR", TWidgetKind::Unknown},
      {"picture ", TWidgetKind::Unknown},
      {" checkbox", TWidgetKind::Unknown},
      {"buttons", TWidgetKind::Unknown},
      {std::string_view("button\0", 7), TWidgetKind::Unknown},
      {"label", TWidgetKind::Unknown},
      {"", TWidgetKind::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + std::string(c.Text) + "'");
    EXPECT_EQ(KindOf(c.Text), c.Kind);
  }
}

// Position in the list becomes the menu's index, and fields other than Name keep their defaults.
std::vector<TMenus> Named(std::vector<std::string> names) {
  std::vector<TMenus> menus(names.size());
  for (size_t i = 0; i < names.size(); ++i) menus[i].Name = names[i];
  return menus;
}

// Equal names are told apart by their rank: index 2 of X, A, X is the second X, which in A, X, B,
// X lies at 3. When the new set has fewer of that name, the first one is taken.
TEST(SameMenuInTest, FollowsTheNameWhereverItMoved) {
  struct TCase {
    const char* Name;
    std::vector<std::string> From;
    int32_t Index;
    std::vector<std::string> To;
    int32_t Expected;
  } cases[] = {
      {"same place", {"MainMenu", "Options"}, 1, {"MainMenu", "Options"}, 1},
      {"moved", {"MainMenu", "Options"}, 1, {"Intro", "MainMenu", "Credits", "Options"}, 3},
      {"gone", {"MainMenu", "Options"}, 1, {"MainMenu", "Settings"}, -1},
      {"names compare exactly", {"MainMenu", "Options"}, 1, {"MainMenu", "options"}, -1},
      {"second of two names stays the second", {"X", "A", "X"}, 2, {"A", "X", "B", "X"}, 3},
      {"first of two names stays the first", {"X", "A", "X"}, 0, {"A", "X", "B", "X"}, 1},
      {"one of a name fewer: the first", {"X", "A", "X"}, 2, {"A", "X"}, 1},
      {"no such index", {"MainMenu"}, 1, {"MainMenu"}, -1},
      {"negative index", {"MainMenu"}, -1, {"MainMenu"}, -1},
      {"into an empty set", {"MainMenu"}, 0, {}, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SameMenuIn(Named(c.From), c.Index, Named(c.To)), c.Expected);
  }
}

}  // namespace
