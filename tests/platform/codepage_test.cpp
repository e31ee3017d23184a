// Windows-1252 text reaching the window system and the terminal as UTF-8,
// and typed characters coming back as code page bytes.
#include "platform/codepage.h"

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

}  // namespace
