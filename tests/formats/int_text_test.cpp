// The integer rule and the colour rule, as tables.
#include <gtest/gtest.h>

#include "formats/colors.h"
#include "base/errors.h"
#include "formats/int_text.h"

namespace {

// For a text that must be rejected, value is not looked at and stands as 0.
struct IntCase {
  const char* text;
  bool valid;
  int32_t value;
};

TEST(IntegerRule, ConvertsOrRejects) {
  // Decimal numbers must fit in 32 signed bits, but hexadecimal digits are taken as a bit pattern:
  // $FFFFFFFF gives -1, while 2147483648 is rejected. 0x320 is 3 * 256 + 2 * 16 = 800.
  const IntCase cases[] = {
      {"0", true, 0},
      {"800", true, 800},
      {"  12", true, 12},
      {"+7", true, 7},
      {"-2147483648", true, INT32_MIN},
      {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"0x320", true, 800},
      {"0X320", true, 800},
      {"$320", true, 800},
      {"x1F", true, 31},
      {"XfF", true, 255},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, INT32_MIN},
      {"$123456789", false, 0},  // nine digits
      {"$", false, 0},
      {"0x", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"12 ", false, 0},  // nothing may follow
      {"1 2", false, 0},
      {"12a", false, 0},
      {"-$10", false, 0},
      {"- 1", false, 0},
      {"\t12", false, 0},  // only blanks are skipped
      {"1.5", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    if (c.valid) {
      EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
      // ADD_FAILURE records a failure without throwing, so the handler below sees only what
      // StrToInt threw.
      try {
        StrToInt(c.text);
        ADD_FAILURE() << "accepted";
      } catch (const EError& e) {
        // A control byte of the text is shown escaped.
        EXPECT_EQ(std::string(e.what()), std::string("'") + EscapeControlBytes(c.text) + "' is not a valid integer value");
      }
    }
  }
}

// A valid 0 must come back as 0 and not as the default, so the result alone does not tell a caller
// that the text was bad.
TEST(IntegerRule, DefaultOnlyWhenInvalid) {
  EXPECT_EQ(StrToIntDef("", 640), 640);
  EXPECT_EQ(StrToIntDef("yes", 1), 1);
  EXPECT_EQ(StrToIntDef("0", 1), 0);
}

struct ColorCase {
  const char* text;
  uint32_t value;
};

TEST(ColorRule, NamesAnyCaseThenNumbers) {
  // The lowest byte is red: clRed is 0x0000FF and clNavy 0x800000. The values with the top bit set
  // are desktop colours, which StringToColor leaves unresolved.
  const ColorCase cases[] = {
      {"clBlack", 0x000000},     {"clred", 0x0000FF},        {"CLNAVY", 0x800000},
      {"clWhite", 0xFFFFFF},     {"clAqua", 0xFFFF00},       {"clSilver", 0xC0C0C0},
      {"clScrollBar", 0x80000000}, {"clBtnFace", 0x8000000F}, {"clInfoBk", 0x80000018},
      {"cl3DDkShadow", 0x80000015}, {"clNone", 0x1FFFFFFF},  {"$00FF8040", 0x00FF8040},
      {"255", 255},              {"-1", 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(static_cast<uint32_t>(StringToColor(c.text)), c.value);
  }
}

TEST(ColorRule, RejectsTextThatIsNeither) {
  for (const char* text : {"clBrown", "Transparent", "", "clRed "}) {
    SCOPED_TRACE(text);
    try {
      StringToColor(text);
      ADD_FAILURE() << "accepted";
    } catch (const EError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' is not a valid integer value");
    }
  }
}

// ColorToPixel swaps the outer bytes, so 0x800000 becomes 0x000080. With the top bit set, the rest
// is an index into the desktop colours: 0x8000000F looks up entry 15, and 255 lies past the table
// and gives black.
TEST(ColorRule, PixelsSwapToRgbAndResolveDesktopColours) {
  EXPECT_EQ(ColorToPixel(0x0000FF), 0xFF0000u);  // clRed
  EXPECT_EQ(ColorToPixel(0x800000), 0x000080u);  // clNavy
  EXPECT_EQ(ColorToPixel(StringToColor("clBtnFace")), 0xD4D0C8u);
  EXPECT_EQ(ColorToPixel(StringToColor("clWindow")), 0xFFFFFFu);
  EXPECT_EQ(ColorToPixel(static_cast<TColor>(0x800000FF)), 0u);  // index past the table
}

}  // namespace
