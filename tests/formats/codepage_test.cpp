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

// Files saved as "Unicode" by Windows editors: both byte orders, letters
// beyond the first plane as surrogate pairs, and what is no UTF-16.
TEST(Codepage, Utf16ReadsAndWritesBothByteOrders) {
  const std::string text = "A=\xCE\xA9\r\n\xF0\x9F\x98\x80";  // "A=Ω", CR LF, an emoji
  const std::string le = std::string("A\0=\0\xA9\x03\r\0\n\0", 10) + std::string("\x3D\xD8\x00\xDE", 4);
  const std::string be = std::string("\0A\0=\x03\xA9\0\r\0\n", 10) + std::string("\xD8\x3D\xDE\x00", 4);
  EXPECT_EQ(Utf16MarkOf("\xFF\xFE" + le), TUtf16::Le);
  EXPECT_EQ(Utf16MarkOf("\xFE\xFF" + be), TUtf16::Be);
  EXPECT_EQ(Utf16MarkOf("\xEF\xBB\xBF" "A"), TUtf16::Absent);
  EXPECT_EQ(Utf16ToUtf8(le, TUtf16::Le), text);
  EXPECT_EQ(Utf16ToUtf8(be, TUtf16::Be), text);
  EXPECT_EQ(Utf8ToUtf16(text, TUtf16::Le), le);
  EXPECT_EQ(Utf8ToUtf16(text, TUtf16::Be), be);
  for (const std::string& bad : {std::string("A\0B", 3),          // an odd byte count
                                 std::string("\x3D\xD8" "A\0", 4),  // a high surrogate alone
                                 std::string("\x00\xDE", 2)}) {    // a low one alone
    EXPECT_EQ(Utf16ToUtf8(bad, TUtf16::Le), std::nullopt);
  }
}

}  // namespace
