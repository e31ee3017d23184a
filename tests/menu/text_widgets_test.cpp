// Text widgets: caption records appended behind a menu's script widgets and
// rendered once at load time. Records are built line by line in the test;
// pixels are checked where the outcome is exact (backdrops, empty captions)
// and by comparing images where it depends on the font.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <ostream>
#include <string>
#include <vector>

#include "engine/config.h"
#include "menu/line_reader.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "base/errors.h"
#include "support/fixtures.h"
#include "support/load_guards.h"
#include "support/menu_records.h"
#include "support/shared_state.h"

// Records name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kNavy = 0x000080;

// A background in which every pixel tells where it came from.
uint32_t BackdropPixel(int x, int y) {
  return MakePixel(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 77);
}

struct TRecord {
  std::string Kind = "picture";
  std::string X = "4", Y = "3", Width = "20", Height = "10";
  std::string Background = "clNavy";
  std::string Font = "Arial";
  std::string Size = "12";
  std::string Color = "clWhite";
  std::string Caption;
  std::string Command;
  std::optional<std::string> HotKey;         // written when present
  std::optional<std::string> Closing = "";   // nullopt: the record has none

  TCaptionRecord Record() const {
    return {Kind, X, Y, Width, Height, Background, Font, Size, Color, Caption, Command, HotKey, Closing};
  }
  TLines Lines() const { return CaptionLines(Record()); }
};

std::string Records(const std::vector<TRecord>& records, const std::string& end = "\r\n") {
  std::vector<TCaptionRecord> captions;
  for (const TRecord& r : records) captions.push_back(r.Record());
  return CaptionFileText(captions, end);
}

// The message a load ends with, or nullopt when it succeeds.
std::optional<std::string> Caught(const std::function<void()>& load) {
  try {
    load();
    return std::nullopt;
  } catch (const EError& e) {
    return std::string(e.what());
  }
}

// The lowest row that is not black; -1 for none.
int LowestInk(const TBitmap& image) {
  int lowest = -1;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (image.At(x, y) != 0) lowest = y;
  return lowest;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels;
}

int CountPixels(const TBitmap& bmp, uint32_t color) {
  int n = 0;
  for (uint32_t p : bmp.Pixels) n += p == color;
  return n;
}

// One menu with a 40 x 30 background and one script widget in front of
// whatever the text-widget file adds.
class TextWidgetsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSharedState();
    Menus.resize(1);
    Menus[0].Name = "MainMenu";
    Menus[0].Background = std::make_shared<TBitmap>(40, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) Menus[0].Background->Row(y)[x] = BackdropPixel(x, y);
    Menus[0].Widgets.push_back(TMenuWidget{.KindText = "script", .Width = 1});
  }
  void TearDown() override { ResetSharedState(); }

  std::optional<std::string> Load(const std::string& bytes) {
    return Caught([&] {
      TLineReader reader(bytes);
      LoadTextWidgetsFrom(reader, 0);
    });
  }

  // The first text widget, behind the script widget.
  const TMenuWidget& Text(size_t i = 0) const { return Menus.at(0).Widgets.at(1 + i); }
  size_t TextCount() const { return Menus.at(0).Widgets.size() - 1; }

  TTempDir dir_;
};

// ---------------------------------------------------------------------------
// One record of each kind.

TEST_F(TextWidgetsTest, OneRecordOfEachKind) {
  struct TCase {
    std::string Kind;
    TWidgetKind ExpectKind;
    std::optional<std::string> HotKey;
    uint8_t ExpectHotKey;
    bool SharedHover;
  };
  const TCase cases[] = {
      {"button", TWidgetKind::Button, "49", 49, false},
      {"checkbox", TWidgetKind::Checkbox, std::nullopt, 0, false},
      {"picture", TWidgetKind::Picture, std::nullopt, 0, true},
      {"scrollbar", TWidgetKind::Scrollbar, std::nullopt, 0, false},
      {"Button", TWidgetKind::Unknown, std::nullopt, 0, false},  // not a button: no hotkey line
  };
  for (const char* end : {"\r\n", "\n"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Kind + (end == std::string("\n") ? " LF" : " CRLF"));
      SetUp();
      const TRecord record{.Kind = c.Kind, .X = "7", .Y = "-2", .Width = "25", .Height = "12",
                           .Caption = "Go", .Command = "Options", .HotKey = c.HotKey,
                           .Closing = "end of record"};
      ASSERT_EQ(Load(Records({record}, end)), std::nullopt);
      ASSERT_EQ(TextCount(), 1u);
      EXPECT_EQ(Menus[0].Widgets[0].KindText, "script");
      const TMenuWidget& w = Text();
      EXPECT_EQ(w.KindText, c.Kind);
      EXPECT_EQ(w.Kind, c.ExpectKind);
      EXPECT_EQ(w.X, 7);
      EXPECT_EQ(w.Y, -2);
      EXPECT_EQ(w.Width, 25);
      EXPECT_EQ(w.Height, 12);
      EXPECT_EQ(w.Command, "Options");
      EXPECT_EQ(w.HotKey, c.ExpectHotKey);
      EXPECT_EQ(w.Tag, 0);
      EXPECT_EQ(w.Frame, 0.0);
      EXPECT_EQ(w.FrameDelay, 0);
      EXPECT_FALSE(w.Hovered);
      EXPECT_FALSE(w.Checked);
      ASSERT_TRUE(w.Normal && w.Hover);
      EXPECT_EQ(w.Normal->Width, 25);
      EXPECT_EQ(w.Normal->Height, 12);
      EXPECT_EQ(w.Hover->Width, 25);
      EXPECT_EQ(w.Hover->Height, 12);
      EXPECT_EQ(w.Normal == w.Hover, c.SharedHover);
      // The caption was drawn over the navy backdrop.
      const int navy = CountPixels(*w.Normal, kNavy);
      EXPECT_GT(navy, 0);
      EXPECT_LT(navy, 25 * 12);
    }
  }
}

TEST_F(TextWidgetsTest, RecordsAppendInFileOrder) {
  const std::vector<TRecord> records = {
      {.Kind = "picture", .X = "1"},
      {.Kind = "button", .X = "2", .HotKey = "50", .Closing = "-----"},
      {.Kind = "checkbox", .X = "3", .Command = "Tag:1"},
  };
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end == std::string("\n") ? "LF" : "CRLF");
    SetUp();
    ASSERT_EQ(Load(Records(records, end)), std::nullopt);
    ASSERT_EQ(TextCount(), 3u);
    EXPECT_EQ(Text(0).KindText, "picture");
    EXPECT_EQ(Text(0).X, 1);
    EXPECT_EQ(Text(1).KindText, "button");
    EXPECT_EQ(Text(1).X, 2);
    EXPECT_EQ(Text(1).HotKey, 50);
    EXPECT_EQ(Text(2).KindText, "checkbox");
    EXPECT_EQ(Text(2).X, 3);
    EXPECT_EQ(Text(2).Command, "Tag:1");
  }
}

// ---------------------------------------------------------------------------
// Where the file ends.

TEST_F(TextWidgetsTest, EndOfFileRule) {
  const std::string full = Records({{.Kind = "picture"}});
  const std::string noClosing = JoinLines(TRecord{.Command = "Go", .Closing = std::nullopt}.Lines());
  const std::string noClosingNoLineEnd = noClosing.substr(0, noClosing.size() - 2);
  const std::string buttonNoClosing =
      JoinLines(TRecord{.Kind = "button", .HotKey = "65", .Closing = std::nullopt}.Lines());
  const std::string failsAtX = "'' is not a valid integer value";
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Kinds;  // of the widgets appended
    std::optional<std::string> Error;
  };
  const std::vector<TCase> cases = {
      {"empty file", "", {""}, failsAtX},
      {"one empty line", "\r\n", {""}, failsAtX},
      {"closing line then an empty line", full + "\r\n", {"picture", ""}, failsAtX},
      {"closing line then an empty LF line", Records({{}}, "\n") + "\n", {"picture", ""},
       failsAtX},
      {"closing line without its line end", full.substr(0, full.size() - 2), {"picture"},
       std::nullopt},
      {"ends after the command line", noClosing, {"picture"}, std::nullopt},
      {"ends inside the command line", noClosingNoLineEnd, {"picture"}, std::nullopt},
      {"button ends after the hotkey line", buttonNoClosing, {"button"}, std::nullopt},
      {"Ctrl-Z after the closing line", full + "\x1A" + full, {"picture"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Menus.at(0).Widgets.resize(1);  // the script widget only
    WriteFile("data/MainMenu.mn", c.Bytes);
    // The loader's own words come first; what follows says where the file ended.
    const auto caught = Caught([] { LoadTextWidgets("\\data\\MainMenu.mn", 0); });
    EXPECT_EQ(caught.has_value(), c.Error.has_value());
    if (caught && c.Error) {
      EXPECT_EQ(caught->substr(0, c.Error->size()), *c.Error);
    }
    ASSERT_EQ(TextCount(), c.Kinds.size());
    for (size_t i = 0; i < c.Kinds.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Text(i).KindText, c.Kinds[i]);
      // Only a record that failed at its X line is left without images.
      const bool failed = c.Error && i + 1 == c.Kinds.size();
      EXPECT_EQ(static_cast<bool>(Text(i).Hover), !failed);
      EXPECT_EQ(Text(i).HotKey, c.Kinds[i] == "button" ? 65 : 0);
    }
  }
}

TEST_F(TextWidgetsTest, MissingFileIsSkippedSilently) {
  WriteFile("data/Other.mn/inside", "picture\r\n");  // a folder by the name
  EXPECT_EQ(Caught([] { LoadTextWidgets("\\data\\MainMenu.mn", 0); }), std::nullopt);
  EXPECT_EQ(Caught([] { LoadTextWidgets("\\data\\Other.mn", 0); }), std::nullopt);
  EXPECT_EQ(Caught([] { LoadTextWidgets("\\nowhere\\MainMenu.mn", 0); }), std::nullopt);
  EXPECT_EQ(TextCount(), 0u);
}

// A FIFO by the name is skipped like a missing file, without waiting for a
// writer (the test runs in a child with a deadline).
TEST_F(TextWidgetsTest, FifoIsSkippedLikeAMissingFile) {
  ASSERT_EQ(mkfifo("MainMenu.mn", 0644), 0);
  const std::string outcome = RunInChild([this] {
    const auto message = Caught([] { LoadTextWidgets("\\MainMenu.mn", 0); });
    return message.value_or("skipped, " + std::to_string(TextCount()) + " widgets");
  });
  EXPECT_EQ(outcome, "skipped, 0 widgets");
}

// One 55-byte record asking for a caption of 8192 x 8192 pixels made two
// 256 MiB bitmaps; a few such records took all memory and ended in a
// message that named no file.
TEST_F(TextWidgetsTest, CaptionsBeyondTheMemoryBudgetNameTheFile) {
  struct TCase {
    const char* Name;
    std::vector<TRecord> Records;
    size_t Appended;  // widgets appended when the load ends
  };
  const TCase cases[] = {
      {"one huge caption", {{.Kind = "button", .Width = "8192", .Height = "8192", .HotKey = "0"}},
       1},
      // 400 x 400 x 4 bytes: the normal image fits, its bold twin does not.
      {"normal fits, hover does not", {{.Kind = "button", .Width = "400", .Height = "400",
                                        .HotKey = "0"}}, 1},
      {"records that fit one by one", {{.Kind = "picture", .Width = "400", .Height = "400"},
                                       {.Kind = "picture", .Width = "400", .Height = "400"}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Menus.at(0).Widgets.resize(1);  // the script widget only
    WriteFile("data/MainMenu.mn", Records(c.Records));
    const TMemoryBudgetScope budget(1 << 20);
    EXPECT_EQ(Caught([] { LoadTextWidgets("\\data\\MainMenu.mn", 0); }),
              "Not enough memory to load \\data\\MainMenu.mn: the menu set needs more than 1 MiB");
    EXPECT_EQ(TextCount(), c.Appended);
  }
}

// A picture shares one image between its states and is charged once.
TEST_F(TextWidgetsTest, PictureCaptionIsChargedOnce) {
  const TMemoryBudgetScope budget(400 * 400 * 4 + 4096);
  EXPECT_EQ(Load(Records({{.Kind = "picture", .Width = "400", .Height = "400"}})), std::nullopt);
  EXPECT_EQ(Text().Normal, Text().Hover);
}

// ---------------------------------------------------------------------------
// Images.

TEST_F(TextWidgetsTest, ButtonHoverIsBoldAndNormalIsRegular) {
  const TRecord common{.Width = "80", .Height = "24", .Background = "clBlack",
                       .Size = "14", .Caption = "Menu item"};
  TRecord button = common, picture = common;
  button.Kind = "button";
  button.HotKey = "0";
  ASSERT_EQ(Load(Records({button, picture})), std::nullopt);
  const TMenuWidget& b = Text(0);
  const TMenuWidget& p = Text(1);
  ASSERT_TRUE(b.Normal && b.Hover && p.Normal);
  EXPECT_TRUE(SamePixels(*b.Normal, *p.Normal));
  EXPECT_FALSE(SamePixels(*b.Normal, *b.Hover));
  // Bold strokes cover more of the image.
  EXPECT_LT(CountPixels(*b.Hover, kBlack), CountPixels(*b.Normal, kBlack));
}

// A background with alpha is taken as the renderer shows it: over black.
TEST_F(TextWidgetsTest, TransparentCopiesTheBackgroundAtTheWidget) {
  const auto alphaAt = [](int x, int y) { return static_cast<uint32_t>((x * 23 + y * 41) % 256); };
  const auto overBlack = [&](int x, int y) {
    const uint32_t p = BackdropPixel(x, y), a = alphaAt(x, y);
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) out |= (((p >> shift) & 0xFF) * a + 127) / 255 << shift;
    return out;
  };
  for (const bool alpha : {false, true}) {
    for (const char* caption : {"", "    "}) {
      SCOPED_TRACE(std::string(alpha ? "background with alpha, " : "") + "caption '" + caption + "'");
      SetUp();
      if (alpha) {
        TBitmap& back = *Menus[0].Background;
        back.Alpha = true;
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 40; ++x) back.Row(y)[x] |= alphaAt(x, y) << 24;
      }
      const TRecord record{.Kind = "button", .X = "9", .Y = "5", .Width = "17", .Height = "11",
                           .Background = "Transparent", .Caption = caption, .HotKey = "0"};
      ASSERT_EQ(Load(Records({record})), std::nullopt);
      const TMenuWidget& w = Text();
      ASSERT_TRUE(w.Normal && w.Hover);
      for (const TBitmap* image : {w.Normal.get(), w.Hover.get()}) {
        EXPECT_FALSE(image->Alpha);
        for (int y = 0; y < 11; ++y)
          for (int x = 0; x < 17; ++x)
            ASSERT_EQ(image->At(x, y), alpha ? overBlack(9 + x, 5 + y) : BackdropPixel(9 + x, 5 + y))
                << x << "," << y;
      }
    }
  }
}

// Around the glyphs the backdrop shows; the glyphs themselves are drawn
// without a box behind them.
TEST_F(TextWidgetsTest, TransparentCaptionKeepsTheBackdropAroundGlyphs) {
  const TRecord record{.X = "2", .Y = "1", .Width = "30", .Height = "28",
                       .Background = "Transparent", .Size = "9", .Color = "clWhite",
                       .Caption = "Il"};
  ASSERT_EQ(Load(Records({record})), std::nullopt);
  const TBitmap& image = *Text().Normal;
  int changed = 0;
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 30; ++x) changed += image.At(x, y) != BackdropPixel(2 + x, 1 + y);
  EXPECT_GT(changed, 0);
  // Two narrow letters at 12 pixels leave the right half and the lower rows.
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 30; ++x)
      if (x >= 15 || y >= 20) {
        ASSERT_EQ(image.At(x, y), BackdropPixel(2 + x, 1 + y)) << x << "," << y;
      }
}

TEST_F(TextWidgetsTest, ColourBackgroundFillsExactlyThatColour) {
  struct TCase {
    const char* Text;
    uint32_t Pixel;
  };
  const TCase cases[] = {
      {"clRed", kRed},       {"CLRED", kRed},          {"clred", kRed},
      {"clNavy", kNavy},  {"clYellow", 0xFFFF00},   {"255", kRed},
      {"  255", kRed},       {"$FF0000", kBlue},       {"0x00FF00", kGreen},
      {"x00ffff", 0xFFFF00}, {"+16711680", kBlue},     {"clWhite", kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    SetUp();
    const TRecord record{.Kind = "checkbox", .Background = c.Text, .Caption = ""};
    ASSERT_EQ(Load(Records({record})), std::nullopt);
    const TMenuWidget& w = Text();
    ASSERT_TRUE(w.Normal && w.Hover);
    EXPECT_EQ(CountPixels(*w.Normal, c.Pixel), 20 * 10);
    EXPECT_EQ(CountPixels(*w.Hover, c.Pixel), 20 * 10);
  }
}

TEST_F(TextWidgetsTest, FontColourNamesInAnyCase) {
  for (const char* color : {"clLime", "CLLIME", "cllime", "$00FF00", "65280"}) {
    SCOPED_TRACE(color);
    SetUp();
    const TRecord record{.Width = "60", .Height = "30", .Background = "clBlack", .Size = "18",
                         .Color = color, .Caption = "MW"};
    ASSERT_EQ(Load(Records({record})), std::nullopt);
    EXPECT_GT(CountPixels(*Text().Normal, kGreen), 0);
  }
}

// Every "|" is a line break: the second line's ink lies well below the first.
TEST_F(TextWidgetsTest, BarBreaksTheCaption) {
  const TRecord oneLine{.Width = "80", .Height = "60", .Background = "clBlack",
                        .Caption = "AB"};
  TRecord twoLines = oneLine;
  twoLines.Caption = "A|B";
  ASSERT_EQ(Load(Records({oneLine, twoLines})), std::nullopt);
  const int one = LowestInk(*Text(0).Normal);
  const int two = LowestInk(*Text(1).Normal);
  ASSERT_GE(one, 0);
  EXPECT_GE(two, one + 12);
}

// ---------------------------------------------------------------------------
// Line reading inside a record.

TEST_F(TextWidgetsTest, IntegerLinesAcceptLeadingSpacesOnly) {
  struct TCase {
    const char* X;
    int32_t Expected;
  };
  const TCase cases[] = {
      {"12", 12}, {"   12", 12}, {"+12", 12}, {"-12", -12}, {"$C", 12}, {"0x0c", 12}, {"X0C", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.X);
    SetUp();
    ASSERT_EQ(Load(Records({{.X = c.X, .Size = "  12"}})), std::nullopt);
    EXPECT_EQ(Text().X, c.Expected);
  }
}

TEST_F(TextWidgetsTest, HotKeyLineSkipsEmptyLines) {
  const std::string bytes = JoinLines({"button", "1", "2", "20", "10", "clBlack", "Arial", "12",
                                       "clWhite", "Caption", "Cmd", "", "", "  353 trailing", "end",
                                       "picture", "5", "6", "20", "10", "clBlack", "Arial", "12",
                                       "clWhite", "", "", "end"});
  ASSERT_EQ(Load(bytes), std::nullopt);
  ASSERT_EQ(TextCount(), 2u);
  EXPECT_EQ(Text(0).HotKey, 97);
  EXPECT_EQ(Text(1).KindText, "picture");
  EXPECT_EQ(Text(1).X, 5);
}

// A kind is a text line (cut, rest skipped); a caption and a command are
// whole lines, the command cut only when stored. Past its 255th character a
// caption still breaks onto a second line.
TEST_F(TextWidgetsTest, LongLines) {
  const std::string kind = "picture" + std::string(248, ' ');
  const std::string command(255, 'c');
  const TRecord record{.Kind = kind + "ignored", .Caption = std::string(400, 'w'),
                       .Command = command + std::string(100, 'd')};
  const TRecord next{.Kind = "checkbox", .X = "8"};
  ASSERT_EQ(Load(Records({record, next})), std::nullopt);
  ASSERT_EQ(TextCount(), 2u);
  EXPECT_EQ(Text(0).KindText, kind);
  EXPECT_EQ(Text(0).Command, command);
  EXPECT_EQ(Text(1).KindText, "checkbox");
  EXPECT_EQ(Text(1).X, 8);

  SetUp();
  const std::string dots(255, '.');
  const TRecord oneLine{.Width = "40", .Height = "40", .Background = "clBlack", .Size = "9",
                        .Caption = dots};
  TRecord twoLines = oneLine;
  twoLines.Caption = dots + "|MMM";
  ASSERT_EQ(Load(Records({oneLine, twoLines})), std::nullopt);
  const int one = LowestInk(*Text(0).Normal);
  ASSERT_GE(one, 0);
  EXPECT_GE(LowestInk(*Text(1).Normal), one + 8);
}

// ---------------------------------------------------------------------------
// Failures: the message, and what the failing widget holds.

struct TFailureCase {
  const char* Name;
  TRecord Record;
  std::string Message;
  std::function<void(const TMenuWidget&)> Check;
};

void ExpectOnlyKind(const TMenuWidget& w) {
  EXPECT_EQ(w.X, 0);
  EXPECT_EQ(w.Width, 0);
  EXPECT_FALSE(w.Normal);
  EXPECT_FALSE(w.Hover);
}

// The geometry was stored and the normal image created before the error.
void ExpectStoredUpToNormal(const TMenuWidget& w) {
  EXPECT_EQ(w.X, 4);
  EXPECT_EQ(w.Height, 10);
  ASSERT_TRUE(w.Normal);
  EXPECT_EQ(w.Normal->Width, 20);
  EXPECT_FALSE(w.Hover);
  EXPECT_EQ(w.Command, "");
}

std::vector<TFailureCase> FailureCases() {
  return {
      {"LowerCaseTransparent", {.Background = "transparent"},
       "'transparent' is not a valid integer value", ExpectStoredUpToNormal},
      {"TransparentWithTrailingBlank", {.Background = "Transparent "},
       "'Transparent ' is not a valid integer value", ExpectStoredUpToNormal},
      {"EmptyBackground", {.Background = ""}, "'' is not a valid integer value",
       ExpectStoredUpToNormal},
      {"TrailingBlankAfterX", {.X = "12 "}, "'12 ' is not a valid integer value",
       ExpectOnlyKind},
      {"EmptyY", {.Y = ""}, "'' is not a valid integer value", ExpectOnlyKind},
      {"DecimalWidth", {.Width = "1.5"}, "'1.5' is not a valid integer value", ExpectOnlyKind},
      {"HexWithoutDigits", {.Height = "0x"}, "'0x' is not a valid integer value",
       ExpectOnlyKind},
      {"WordAsSize", {.Size = "big"}, "'big' is not a valid integer value",
       ExpectStoredUpToNormal},
      {"SizeWithTrailingBlank", {.Size = "12 "}, "'12 ' is not a valid integer value",
       ExpectStoredUpToNormal},
      {"UnknownColour", {.Color = "clOrange"}, "'clOrange' is not a valid integer value",
       ExpectStoredUpToNormal},
      {"BadHotKey", {.Kind = "button", .HotKey = "4x"}, "Invalid numeric input",
       [](const TMenuWidget& w) {
         EXPECT_EQ(w.KindText, "button");
         ExpectOnlyKind(w);
       }},
  };
}

void PrintTo(const TFailureCase& c, std::ostream* os) { *os << c.Name; }

class TextWidgetFailureTest : public TextWidgetsTest,
                              public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(TextWidgetFailureTest, StaysAppendedWithWhatWasSet) {
  const TRecord good{.Kind = "picture", .X = "30"};
  // The message begins with the loader's own text; what follows names the
  // field and what the text suggests.
  const std::string message = Load(Records({good, GetParam().Record})).value_or("<none>");
  EXPECT_EQ(message.substr(0, std::string(GetParam().Message).size()), GetParam().Message) << message;
  ASSERT_EQ(TextCount(), 2u);
  EXPECT_EQ(Text(0).X, 30);
  EXPECT_TRUE(Text(0).Normal);
  EXPECT_EQ(Text(1).KindText, GetParam().Record.Kind);
  EXPECT_EQ(Text(1).Tag, 0);
  GetParam().Check(Text(1));
}

INSTANTIATE_TEST_SUITE_P(Failures, TextWidgetFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& p) { return std::string(p.param.Name); });

// ---------------------------------------------------------------------------
// Through LoadMenus: the script's widgets, then the text widgets, from the
// file named after the script's folder.

TEST(LoadMenusTextWidgetsTest, ScriptWidgetsThenTextWidgets) {
  struct TCase {
    const char* MenuFileName;
    const char* ScriptPath;
    const char* TextPath;
    const char* DecoyPath;  // a text-widget file in a place that is not read
  };
  const TCase cases[] = {
      {"menus.dat", "menus.dat", "data/MainMenu.mn", "menu/data/MainMenu.mn"},
      {"menu\\menus.dat", "menu/menus.dat", "menu/data/MainMenu.mn", "data/MainMenu.mn"},
      {"C:\\Game\\menus.dat", "Game/menus.dat", "Game/data/MainMenu.mn", "data/MainMenu.mn"},
      {"MENUS.DAT", "menus.dat", "Data/mainmenu.MN", "menu/data/MainMenu.mn"},
  };
  const std::string script = ScriptText({
      {"MainMenu", "bg.bmp", "", "", "",
       {{"button", "0", "0", "4", "4", "w.bmp", "w.bmp", "1", "Other", "0", "49"}}},
      {"Other", "bg.bmp", "", "", ""},
  });
  const std::string textWidgets = Records({
      {.Kind = "picture", .X = "6", .Y = "7", .Width = "10", .Height = "5",
       .Background = "Transparent", .Caption = ""},
      {.Kind = "button", .X = "1", .Command = "Exit", .HotKey = "120"},
  }, "\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.MenuFileName);
    TTempDir dir;
    ResetSharedState();
    Config.MenuFileName = c.MenuFileName;
    WriteBmp24("bg.bmp", 32, 24, BackdropPixel);
    WriteBmp24("w.bmp", 8, 4, kRed);
    WriteFile(c.ScriptPath, script);
    WriteFile(c.TextPath, textWidgets);
    WriteFile(c.DecoyPath, Records({{.Kind = "decoy"}}));

    ASSERT_EQ(Caught(LoadMenus), std::nullopt);
    ASSERT_EQ(Menus.size(), 2u);
    const auto& widgets = Menus[0].Widgets;
    ASSERT_EQ(widgets.size(), 3u);
    EXPECT_EQ(widgets[0].KindText, "button");
    EXPECT_EQ(widgets[0].HotKey, 49);
    EXPECT_EQ(widgets[0].FrameDelay, 1);
    EXPECT_EQ(widgets[1].KindText, "picture");
    EXPECT_EQ(widgets[1].FrameDelay, 0);
    EXPECT_EQ(widgets[2].KindText, "button");
    EXPECT_EQ(widgets[2].Command, "Exit");
    EXPECT_EQ(widgets[2].HotKey, 120);
    // The transparent picture shows the script's background at its place.
    ASSERT_TRUE(widgets[1].Normal);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(widgets[1].Normal->At(x, y), BackdropPixel(6 + x, 7 + y)) << x << "," << y;
    EXPECT_TRUE(Menus[1].Widgets.empty());
    ResetSharedState();
  }
}

}  // namespace
