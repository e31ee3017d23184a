// The line rules shared by the menu script and the text-widget files. Each
// case reads a value and then the line after it, so that a fault in how the
// rest of a line is skipped shows up as a wrong following value.
#include "menu/line_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"

namespace {

constexpr char kCtrlZ = '\x1A';

// Reads a number line; nullopt when it raised "Invalid numeric input".
std::optional<int32_t> TryNumber(TLineReader& reader) {
  try {
    return reader.ReadNumberLine();
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Invalid numeric input");
    return std::nullopt;
  }
}

struct TNumberCase {
  const char* Name;
  std::string Bytes;
  std::optional<int32_t> Number;  // nullopt: "Invalid numeric input"
  std::string NextLine;           // text line read after a valid number
};

TEST(LineReaderTest, NumberLines) {
  const std::string zeros32(32, '0');
  const std::vector<TNumberCase> cases = {
      {"plain", "42\r\nnext", 42, "next"},
      {"word after a blank", "2 word\r\nnext", 2, "next"},
      {"second number on the line is skipped", "3 4\r\nnext", 3, "next"},
      {"tab ends the token", "5\t9\r\nnext", 5, "next"},
      {"word glued to the number", "2word\r\nnext", std::nullopt, "next"},
      {"empty lines and blanks in front", "\r\n\r\n  \t7\r\nnext", 7, "next"},
      {"empty LF lines in front", "\n\n \n7\nnext", 7, "next"},
      {"plus sign", "+5\r\nnext", 5, "next"},
      {"minus sign", "-12\r\nnext", -12, "next"},
      {"largest", "2147483647\r\nnext", INT32_MAX, "next"},
      {"smallest", "-2147483648\r\nnext", INT32_MIN, "next"},
      {"one above the largest", "2147483648\r\nnext", std::nullopt, "next"},
      {"one below the smallest", "-2147483649\r\nnext", std::nullopt, "next"},
      {"far out of range", "99999999999999999999\r\nnext", std::nullopt, "next"},
      {"dollar hex", "$1F\r\nnext", 31, "next"},
      {"x hex", "x1f\r\nnext", 31, "next"},
      {"X hex", "X1F\r\nnext", 31, "next"},
      {"0x hex", "0x1F\r\nnext", 31, "next"},
      {"0X hex", "0X1f\r\nnext", 31, "next"},
      {"hex is a 32-bit pattern", "$FFFFFFFF\r\nnext", -1, "next"},
      {"hex high bit", "$80000000\r\nnext", INT32_MIN, "next"},
      {"nine hex digits", "$100000000\r\nnext", std::nullopt, "next"},
      {"hex without digits", "0x\r\nnext", std::nullopt, "next"},
      {"dollar alone", "$\r\nnext", std::nullopt, "next"},
      {"bad hex digit", "$1G\r\nnext", std::nullopt, "next"},
      {"sign alone", "-\r\nnext", std::nullopt, "next"},
      {"decimal point", "1.5\r\nnext", std::nullopt, "next"},
      // Only the first 32 characters of a token count; the rest of its line
      // is skipped with the line.
      {"33rd character ignored", zeros32 + "7\r\nnext", 0, "next"},
      {"32 characters read", std::string(31, '0') + "5" + "99999999\r\nnext", 5, "next"},
      {"first 32 characters out of range", "1" + zeros32 + "\r\nnext", std::nullopt, "next"},
      {"LF ends the number's line", "8 junk\nnext", 8, "next"},
      {"CR alone ends the number's line", "8 junk\rnext", 8, "next"},
      {"end of file", "", 0, ""},
      {"only blank lines left", "  \r\n\r\n\t", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLineReader reader(c.Bytes);
    EXPECT_EQ(TryNumber(reader), c.Number);
    // After an error the load ends, so where the reader stands is moot.
    if (c.Number) {
      EXPECT_EQ(reader.ReadTextLine(), c.NextLine);
    }
  }
}

TEST(LineReaderTest, NumbersAfterTheEndStayZero) {
  TLineReader reader("1\r\n");
  EXPECT_EQ(reader.ReadNumberLine(), 1);
  EXPECT_TRUE(reader.Eof());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reader.ReadNumberLine(), 0);
  EXPECT_EQ(reader.ReadTextLine(), "");
}

struct TTextCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Lines;  // successive text lines, then end of file
};

TEST(LineReaderTest, TextLines) {
  const std::string long300 = std::string(255, 'a') + std::string(45, 'b');
  const std::vector<TTextCase> cases = {
      {"255 kept, rest skipped", long300 + "\r\nnext", {std::string(255, 'a'), "next"}},
      {"exactly 255", std::string(255, 'c') + "\r\nnext", {std::string(255, 'c'), "next"}},
      {"no trimming", "  a b \t \r\nnext", {"  a b \t ", "next"}},
      {"empty line is empty text", "\r\n\r\nx", {"", "", "x"}},
      {"empty LF lines are empty text", "\n\nx", {"", "", "x"}},
      {"CR LF", "a\r\nb\r\nc", {"a", "b", "c"}},
      {"LF", "a\nb\nc", {"a", "b", "c"}},
      {"CR", "a\rb\rc", {"a", "b", "c"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF is two line ends", "a\r\r\nb", {"a", "", "b"}},
      {"final line end", "a\r\n", {"a"}},
      {"Ctrl-Z ends the file", std::string("a\r\nb") + kCtrlZ + "c\r\nd", {"a", "b"}},
      {"Ctrl-Z at the start", std::string(1, kCtrlZ) + "a\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLineReader reader(c.Bytes);
    for (const auto& expected : c.Lines) {
      EXPECT_FALSE(reader.Eof());
      EXPECT_EQ(reader.ReadTextLine(), expected);
    }
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.ReadTextLine(), "");
    EXPECT_EQ(reader.ReadWholeLine(), "");
  }
}

TEST(LineReaderTest, WholeLinesKeepEveryCharacter) {
  const std::string long300 = std::string(300, 'w');
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end);
    TLineReader reader(long300 + end + " x " + end);
    EXPECT_EQ(reader.ReadWholeLine(), long300);
    EXPECT_EQ(reader.ReadWholeLine(), " x ");
    EXPECT_TRUE(reader.Eof());
  }
}

TEST(LineReaderTest, CtrlZEndsNumbersToo) {
  TLineReader reader(std::string("12") + kCtrlZ + "34\r\n56");
  EXPECT_EQ(reader.ReadNumberLine(), 12);
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.ReadNumberLine(), 0);
}

// The end of the file is reached only once the last line end is consumed; an
// empty line after it is one more line.
TEST(LineReaderTest, EofAfterTheLastLine) {
  TLineReader one("a\r\n");
  one.ReadWholeLine();
  EXPECT_TRUE(one.Eof());

  TLineReader two("a\r\n\r\n");
  two.ReadWholeLine();
  EXPECT_FALSE(two.Eof());
  EXPECT_EQ(two.ReadWholeLine(), "");
  EXPECT_TRUE(two.Eof());
}

// Characters above 127 are ordinary characters, not blanks.
TEST(LineReaderTest, HighCharactersAreNotBlanks) {
  TLineReader reader("\xA0" "5\r\n");
  EXPECT_EQ(TryNumber(reader), std::nullopt);
  TLineReader text("\xE9t\xE9\r\n");
  EXPECT_EQ(text.ReadTextLine(), "\xC3\xA9t\xC3\xA9");  // as UTF-8
}

// Each read tells the line its value came from, whatever ends the lines and
// however much a read skips: a number's blank lines, a text's long tail.
TEST(LineReaderTest, CountsTheLineOfEachValue) {
  struct TRead {
    char How;  // 't' text line, 'w' whole line, 'n' number line
    int32_t Line;
  };
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<TRead> Reads;
  } cases[] = {
      {"CR LF", "a\r\nb\r\nc", {{'t', 1}, {'w', 2}, {'t', 3}}},
      {"LF and CR alone", "a\nb\rc", {{'t', 1}, {'t', 2}, {'t', 3}}},
      {"blank lines before a number", "a\r\n\r\n \r\n\n  7 x\r\nb", {{'t', 1}, {'n', 5}, {'t', 6}}},
      {"a text line longer than 255", std::string(300, 'x') + "\r\nb", {{'t', 1}, {'t', 2}}},
      {"an empty line is a line", "\r\n\r\n5", {{'t', 1}, {'t', 2}, {'n', 3}}},
      {"a bad number's line", "a\r\n\r\n2x\r\n", {{'t', 1}, {'n', 3}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLineReader reader(c.Bytes);
    for (const TRead& read : c.Reads) {
      if (read.How == 't') reader.ReadTextLine();
      if (read.How == 'w') reader.ReadWholeLine();
      if (read.How == 'n') TryNumber(reader);
      EXPECT_EQ(reader.LastLine(), read.Line);
    }
  }
}

// Where each value lies in the file's bytes: what an editor rewrites, and
// nothing around it (blanks, text after a number, the line end).
TEST(LineReaderTest, PlacesEachValueInTheBytes) {
  struct TRead {
    char How;  // 't' text line, 'w' whole line, 'n' number line
    std::string Value;
  };
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<TRead> Reads;
  } cases[] = {
      {"text after a number", "\r\n  7 px\r\nb", {{'n', "7"}, {'t', "b"}}},
      {"a text line longer than 255, whole", std::string(300, 'x') + "\nb", {{'t', std::string(300, 'x')}, {'w', "b"}}},
      {"a byte-order mark is no part of the first value", "\xEF\xBB\xBF" "12\r\nz", {{'n', "12"}, {'t', "z"}}},
      {"an empty line", "\r\nb", {{'t', ""}, {'t', "b"}}},
      {"past the end", "a", {{'t', "a"}, {'t', ""}, {'n', ""}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLineReader reader(c.Bytes);
    for (const TRead& read : c.Reads) {
      if (read.How == 't') reader.ReadTextLine();
      if (read.How == 'w') reader.ReadWholeLine();
      if (read.How == 'n') TryNumber(reader);
      ASSERT_LE(reader.LastBegin(), reader.LastEnd());
      EXPECT_EQ(reader.Bytes().substr(reader.LastBegin(), reader.LastEnd() - reader.LastBegin()), read.Value);
    }
  }
}

// A strict reader tells a read past the end from an empty line: that is how
// a record cut short by the end of its file is found.
TEST(LineReaderTest, StrictEndThrowsOnlyPastTheEnd) {
  using TRead = std::function<void(TLineReader&)>;
  const std::pair<const char*, TRead> reads[] = {
      {"text", [](TLineReader& r) { r.ReadTextLine(); }},
      {"whole", [](TLineReader& r) { r.ReadWholeLine(); }},
      {"number", [](TLineReader& r) { r.ReadNumberLine(); }},
  };
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    TLineReader reader("5\r\n\r\n");
    reader.SetStrictEnd(true);
    reader.ReadTextLine();
    if (std::string(name) == "number") {
      // Blank lines before a number are skipped, so only the end is left.
      EXPECT_THROW(read(reader), EEndOfFile);
    } else {
      EXPECT_NO_THROW(read(reader));  // the empty line is there
      EXPECT_THROW(read(reader), EEndOfFile);
    }
    reader.SetStrictEnd(false);
    EXPECT_NO_THROW(read(reader));
  }
}

}  // namespace
