// Opening data files: only regular files are read (a FIFO, a device or a
// folder is a file that cannot be opened, and opening one never blocks),
// reads are charged to the memory budget, and the image cache knows a file
// by what it is rather than how it is spelled.
#include "os/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "os/image_file.h"
#include "base/memory_budget.h"
#include "support/fixtures.h"
#include "support/load_guards.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A 40-byte-header BMP as a fuzzer writes one: any sides, depth and
// compression, a palette of `colors` entries, then `pixels` as they are.
std::string TinyBmp(uint32_t width, uint32_t height, uint16_t bits, uint32_t compression,
                    uint32_t colors, const std::string& pixels) {
  std::string info;
  for (uint32_t v : {40u, width, height}) Put32(info, v);
  Put16(info, 1);
  Put16(info, bits);
  for (uint32_t v : {compression, 0u, 0u, 0u, colors, 0u}) Put32(info, v);
  info.append(colors * 4, '\x40');
  std::string file = "BM";
  Put32(file, static_cast<uint32_t>(14 + info.size() + pixels.size()));
  Put32(file, 0);
  Put32(file, static_cast<uint32_t>(14 + info.size()));
  return file + info + pixels;
}

class DataFileTest : public ::testing::Test {
protected:
  TTempDir dir_;
};

// ---------------------------------------------------------------------------
// Anything but a regular file.

struct TNotRegularCase {
  const char* Name;
  std::function<void()> Setup;
  const char* File;
  const char* ScriptMessage;  // ReadDataFile
  bool Optional;              // ReadOptionalDataFile gives nothing
};

TEST_F(DataFileTest, AnythingButARegularFileCannotBeOpened) {
  const std::vector<TNotRegularCase> cases = {
      {"fifo", [] { ASSERT_EQ(mkfifo("pipe", 0644), 0); }, "pipe", "File access denied", true},
      {"endless device", [] {}, "/dev/zero", "File access denied", true},
      {"folder", [] { WriteFile("folder/inside", ""); }, "folder", "File access denied", true},
      {"missing", [] {}, "missing", "File not found", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Setup();
    // A child with a deadline: opening a FIFO for reading would wait for a
    // writer forever, reading /dev/zero until memory runs out.
    const std::string outcome = RunInChild([&] {
      std::string out = MessageOf([&] { ReadDataFile(c.File); }) + "|";
      out += MessageOf([&] {
        if (ReadOptionalDataFile(c.File, c.File)) throw EError("read");
      }) + "|";
      return out + MessageOf([&] { LoadBitmapFile(c.File); });
    });
    EXPECT_EQ(outcome, std::string(c.ScriptMessage) + "||Cannot open file " + c.File);
  }
}

TEST_F(DataFileTest, RegularFileIsReadWhole) {
  const std::string bytes = std::string("line\r\n\0\xFF", 8) + std::string(100000, 'x');
  WriteFile("menus.dat", bytes);
  EXPECT_EQ(ReadDataFile("menus.dat"), bytes);
  EXPECT_EQ(ReadOptionalDataFile("menus.dat", "menus.dat"), bytes);
  WriteFile("empty.dat", "");
  EXPECT_EQ(ReadDataFile("empty.dat"), "");
}

// Root reads anything, so the unreadable file is read by another user.
TEST_F(DataFileTest, UnreadableOptionalFileIsReportedNotSkipped) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the reader as another user";
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  WriteFile("locked.mn", "picture\r\n");
  ASSERT_EQ(chmod("locked.mn", 0), 0);
  const std::string outcome = RunInChild([] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return std::string("(cannot drop root)");
    return MessageOf([] { ReadOptionalDataFile("locked.mn", "\\locked.mn"); });
  });
  EXPECT_EQ(outcome, "File access denied");
}

// ---------------------------------------------------------------------------
// The memory budget.

TEST_F(DataFileTest, FileBytesAreChargedAndTheMessageNamesTheFile) {
  WriteFile("menus.dat", std::string(kMiB + 1, 'x'));
  TMemoryBudgetScope budget(kMiB);
  EXPECT_EQ(MessageOf([] { ReadDataFile("menus.dat", "MENUS.DAT"); }),
            "Not enough memory to load MENUS.DAT: the menu set needs more than 1 MiB");
  EXPECT_EQ(MemoryCharged(), 0u);
  WriteFile("small.dat", std::string(kMiB, 'x'));
  EXPECT_EQ(ReadDataFile("small.dat").size(), kMiB);
  EXPECT_EQ(MemoryCharged(), kMiB);
}

// 60 bytes of RLE8 (one palette entry and an end marker) make a valid
// 65535 x 4096 image: 1 GiB of pixels.
TEST_F(DataFileTest, TinyRleFileWithAHugeImageIsStoppedByTheBudget) {
  const std::string rle = TinyBmp(65535, 4096, 8, 1, 1, std::string("\0\1", 2));
  ASSERT_EQ(rle.size(), 60u);
  WriteFile("Art/huge.bmp", rle);
  TMemoryBudgetScope budget(64 * kMiB);
  EXPECT_EQ(MessageOf([] { LoadBitmapFile("art\\HUGE.BMP"); }),
            "Not enough memory to load art\\HUGE.BMP: the menu set needs more than 64 MiB");
}

// 54 bytes claiming 65535 x 4096 uncompressed pixels: refused from the
// header, before the pixels are charged or allocated.
TEST_F(DataFileTest, HeaderClaimingMorePixelsThanTheFileHoldsIsRefusedFirst) {
  const std::string header = TinyBmp(65535, 4096, 24, 0, 0, "");
  ASSERT_EQ(header.size(), 54u);
  WriteFile("claim.bmp", header);
  TMemoryBudgetScope budget(kMiB);
  EXPECT_EQ(MessageOf([] { LoadBitmapFile("claim.bmp"); }), "Bitmap image is not valid");
  EXPECT_EQ(MemoryCharged(), header.size());  // the file's bytes, nothing more
}

// ---------------------------------------------------------------------------
// The image cache.

TEST_F(DataFileTest, CacheSharesOneBitmapPerFileWhateverTheSpelling) {
  WriteBmp24("back.bmp", 4, 3, 0x123456);
  WriteBmp24("other.bmp", 4, 3, 0x123456);
  ASSERT_EQ(link("back.bmp", "linked.bmp"), 0);
  TBitmapCache cache;
  const TBitmapPtr first = LoadBitmapFile("back.bmp", &cache);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->At(3, 2), 0x123456u);
  for (const char* name : {"./back.bmp", "BACK.BMP", "C:\\.\\Back.Bmp", "linked.bmp", "back.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadBitmapFile(name, &cache), first);
  }
  EXPECT_NE(LoadBitmapFile("other.bmp", &cache), first);
  EXPECT_NE(LoadBitmapFile("back.bmp"), first);  // no cache, a bitmap of its own
}

// The name picks the decoder: one file under a .png and a .bmp name is a
// PNG for the one and, whatever the other name met first, no valid bitmap.
TEST_F(DataFileTest, CacheKnowsAFileAlsoByTheDecoderItsNameChose) {
  WriteFile("art.png", EncodePng(TBitmap(2, 2, 0x123456)));
  ASSERT_EQ(link("art.png", "art.bmp"), 0);
  TBitmapCache cache;
  const TBitmapPtr png = LoadBitmapFile("art.png", &cache);
  ASSERT_TRUE(png);
  EXPECT_EQ(MessageOf([&] { LoadBitmapFile("art.bmp", &cache); }),
            "Bitmap image is not valid: this is a PNG image under a .bmp name; name it .png");
  EXPECT_EQ(LoadBitmapFile("ART.PNG", &cache), png);
}

// The fault: names spelt differently decoded the same big image again and
// again. The file is known before it is read, so another spelling costs
// nothing more.
TEST_F(DataFileTest, SharedImageIsChargedOnce) {
  WriteBmp24("back.bmp", 64, 64, 0);
  const uint64_t pixels = 64 * 64 * 4;
  TBitmapCache cache;
  TMemoryBudgetScope budget(2 * pixels);
  LoadBitmapFile("back.bmp", &cache);
  EXPECT_EQ(MessageOf([&] {
              for (const char* name : {"./back.bmp", "BACK.BMP", ".\\.\\back.bmp"})
                LoadBitmapFile(name, &cache);
            }),
            "");
}

}  // namespace
