// Scripts as messages name them: a letter's own script, marks and
// punctuation with none, emoji apart, and the font package for each.
#include "text/script_names.h"

#include <gtest/gtest.h>

#include "text/text_breaks.h"

namespace {

TEST(ScriptNames, CharactersTakeTheirScriptsCode) {
  const struct {
    char32_t Char;
    const char* Code;
  } cases[] = {
      {U'a', "Latn"},   {U'\u0E0B', "Thai"}, {U'\u0E49', "Thai"},  // Thai marks are Thai
      {U'\u0627', "Arab"}, {U'\u6771', "Hani"}, {U'\u3042', "Hira"}, {U'5', ""},
      {U'\u0301', ""},  {U'\U0001F47E', "Zsye"}, {U'\uE000', "Zzzz"}, {U'\u0378', "Zzzz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptCodeOf(c.Char), c.Code) << std::hex << static_cast<unsigned>(c.Char);
  }
}

TEST(ScriptNames, NamesAndPackages) {
  EXPECT_EQ(ScriptName("Thai"), "Thai");
  EXPECT_EQ(ScriptName("Hani"), "Han (Chinese characters)");
  EXPECT_EQ(ScriptName("Zsye"), "emoji");
  // Rarer scripts by Unicode's long name; a code no one knows stands for itself.
  if (TextBreaksLibrary() == "ICU") {
    EXPECT_EQ(ScriptName("Hung"), "Old Hungarian");
  }
  EXPECT_EQ(ScriptName("Qaaa"), "Qaaa");
  EXPECT_TRUE(IsMark(U'\u0E49'));
  EXPECT_TRUE(IsMark(U'\u0308'));
  EXPECT_FALSE(IsMark(U'u'));
#ifdef _WIN32
  EXPECT_EQ(FontPackageForScript("Thai"), "");
#else
  EXPECT_EQ(FontPackageForScript("Thai"), "fonts-thai-tlwg");
  EXPECT_EQ(FontPackageForScript("Hira"), "fonts-noto-cjk");
  EXPECT_EQ(FontPackageForScript("Zsye"), "fonts-noto-color-emoji");
  EXPECT_EQ(FontPackageForScript("Arab"), "fonts-noto-core");
  EXPECT_EQ(FontPackageForScript("Zzzz"), "");
#endif
}

}  // namespace
