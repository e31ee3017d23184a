// The back buffer's memory layout and the sizes it refuses.
#include <gtest/gtest.h>

#include "back_buffer/back_buffer.h"
#include "base/errors.h"

namespace {

// Creates the global BackBuffer at a good size, looks at it both as 32-bit pixels and as raw
// bytes, frees it, then tries sizes that must throw. Bits and Bitmap are two views of the same
// memory, so a pixel written through Row must show up in Bits.
TEST(BackBuffer, DefaultSizeIsBlackTopDownWithoutPadding) {
  CreateBackBuffer(640, 480);
  ASSERT_NE(BackBuffer.Bits, nullptr);
  EXPECT_EQ(BackBuffer.Width, 640);
  EXPECT_EQ(BackBuffer.Height, 480);
  EXPECT_EQ(BackBuffer.Bitmap->Pixels.size() * 4, 1228800u);
  for (uint32_t p : BackBuffer.Bitmap->Pixels) ASSERT_EQ(p, 0u);
  // Pixel (x, y) starts at byte (y * Width + x) * 4, bytes blue, green, red.
  BackBuffer.Bitmap->Row(479)[639] = 0x00112233;
  BackBuffer.Bitmap->Row(0)[0] = 0x00AABBCC;
  // The last pixel starts at byte (479 * 640 + 639) * 4 = 1228796, and its fourth byte, 1228799,
  // is the last of the 1228800; a padded or bottom-up layout would put it elsewhere.
  EXPECT_EQ(BackBuffer.Bits[1228796], 0x33);
  EXPECT_EQ(BackBuffer.Bits[1228797], 0x22);
  EXPECT_EQ(BackBuffer.Bits[1228798], 0x11);
  EXPECT_EQ(BackBuffer.Bits[1228799], 0x00);
  EXPECT_EQ(BackBuffer.Bits[0], 0xCC);
  EXPECT_EQ(BackBuffer.Bits[2], 0xAA);
  FreeBackBuffer();
  EXPECT_EQ(BackBuffer.Bitmap, nullptr);
}

TEST(BackBuffer, RefusesUnusableSizesNamingKeyAndValue) {
  struct Case {
    int32_t w, h;
    const char* message;
  } cases[] = {
      {0, 480, "Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384"},
      {640, -5, "Invalid ScreenHeight -5 in config.cfg: it must be between 1 and 16384"},
      {100000, 480, "Invalid ScreenWidth 100000 in config.cfg: it must be between 1 and 16384"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      CreateBackBuffer(c.w, c.h);
      // Reached only if CreateBackBuffer returns, so a size wrongly accepted fails the test
      // instead of passing silently.
      ADD_FAILURE() << "accepted";
    } catch (const EError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
