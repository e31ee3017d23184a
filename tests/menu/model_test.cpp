// The kind a kind line names: the four kinds only as written in lower case,
// whole; every other text is a kind the system does not know.
#include "menu/model.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(KindOfTest, NamesOnlyTheExactKindTexts) {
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

}  // namespace
