// Windows-1252 text reaching the window system and the terminal as UTF-8,
// and typed characters coming back as code page bytes.
#include "formats/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage, ConvertsToUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Menu", "Menu"},
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},           // é
      {"\x80 5", "\xE2\x82\xAC 5"},                 // euro sign
      {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"\x81", "\xC2\x81"},                         // undefined byte keeps its value
      {"\xFF", "\xC3\xBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Windows1252ToUtf8(c.in), c.out) << c.in;
}

TEST(Codepage, EveryByteRoundTripsAndForeignCharactersHaveNone) {
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToWindows1252(Windows1252ToUnicode(static_cast<uint8_t>(byte))), byte);
  }
  EXPECT_EQ(UnicodeToWindows1252(0x3042), 0);  // a kana
  EXPECT_EQ(UnicodeToWindows1252(0x0100), 0);
}

TEST(Codepage, Utf8DecodesOnlyWellFormedText) {
  EXPECT_EQ(Utf8ToCodePoints("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            std::u32string(U"A\u00E9\u20AC\U0001F600"));
  EXPECT_EQ(Utf8ToCodePoints(""), std::u32string());
  for (const char* bad : {"\xE9" "cran", "\xC3", "\xE2\x82", "\xC0\xAF", "\xC3\x28", "\xF5\x80\x80\x80"}) {
    EXPECT_EQ(Utf8ToCodePoints(bad), std::nullopt) << bad;
  }
}

}  // namespace
