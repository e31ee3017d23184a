// The one image writer: what it writes reads back through the program's own
// decoders pixel for pixel, and a file it cannot write is an error with the
// path and the reason, never half a file.
#include "os/image_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/errors.h"
#include "formats/image_reader.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison. Binary mode keeps the bytes from being translated.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TBitmap Decoded(TImageKind kind, const std::string& bytes) {
  return DecodeImage(kind, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Five columns: every BMP row needs padding.
TBitmap Pattern(bool alpha) {
  TBitmap image(5, 3);
  image.Alpha = alpha;
  // The first two channels are 0 to 204 in steps of 51 along x and 0, 99, 198 along y, so all 15
  // pixels differ and swapped rows or columns show. With alpha the columns carry 0, 60, 120, 180
  // and 240 in the top byte.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      image.Row(y)[x] = (alpha ? uint32_t(x * 60) << 24 : 0) | MakePixel(uint8_t(x * 51), uint8_t(y * 99), 7);
  return image;
}

TEST(ImageWrite, BmpReadsBackWithoutItsAlpha) {
  const TBitmap image = Pattern(true);
  const TBitmap back = Decoded(TImageKind::Bmp, EncodeBmp(image));
  EXPECT_FALSE(back.Alpha);
  // The size is asserted before the loop, which indexes both images by the same i.
  ASSERT_EQ(back.Width, 5);
  ASSERT_EQ(back.Height, 3);
  for (size_t i = 0; i < back.Pixels.size(); ++i)
    EXPECT_EQ(back.Pixels[i], image.Pixels[i] & 0x00FFFFFFu) << "pixel " << i;
}

TEST(ImageWrite, PngKeepsAlphaOnlyWhenTheBitmapHasIt) {
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha" : "opaque");
    const TBitmap image = Pattern(alpha);
    const TBitmap back = Decoded(TImageKind::Png, EncodePng(image));
    EXPECT_EQ(back.Alpha, alpha);
    EXPECT_EQ(back.Pixels, image.Pixels);
  }
}

TEST(ImageWrite, FilesAreReplacedWholeOrNotAtAll) {
  TTempDir dir;
  // The old content makes the write below a replacement, while back.bmp is created new.
  WriteFile("shot.png", "old");
  WritePng("shot.png", Pattern(false));
  WriteBmp("back.bmp", Pattern(false));
  EXPECT_EQ(ReadAll("shot.png"), EncodePng(Pattern(false)));
  EXPECT_EQ(ReadAll("back.bmp"), EncodeBmp(Pattern(false)));

  struct Case {
    std::string Message;
    std::function<void()> Write;
  };
  // The cases run in this order in one folder, and the second leaves a directory named shot.png
  // behind, which is why that name is still in the listing at the end.
  const Case cases[] = {
      {"Cannot write missing/shot.png: No such file or directory",
       [] { WritePng("missing/shot.png", Pattern(false)); }},
      {"Cannot write shot.png: Is a directory",
       [] {
         // The file from above has to go first, as create_directory cannot make a folder where a
         // file of that name stands.
         fs::remove("shot.png");
         fs::create_directory("shot.png");
         WritePng("shot.png", Pattern(false));
       }},
      {"Cannot write an empty image as BMP", [] { WriteBmp("empty.bmp", TBitmap()); }},
      {"Cannot write an empty image as PNG", [] { EncodePng(TBitmap(0, 4)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    try {
      c.Write();
      ADD_FAILURE() << "no error";
    } catch (const EError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
  // Nothing is left beside the files: no temporary, no empty image.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"back.bmp", "shot.png"}));
}

}  // namespace
