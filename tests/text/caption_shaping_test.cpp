// Captions beyond Windows-1252: each run's glyphs, their order and advances
// must be what hb-shape gives for the same font and text, the characters'
// order on screen what the fribidi command gives, and a character the face
// lacks must come from a font that has it. The command-line tools are the
// independent witnesses where they are installed; elsewhere (Windows) the
// lines compare with what the tools gave when the cases were written, the
// glyphs only for the very font they were written with. A test whose font
// or script no installed font has is skipped.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codepage.h"
#include "formats/image_encode.h"
#include "formats/image_reader.h"
#include "support/fixtures.h"
#include "text/font_lookup.h"
#include "text/text_breaks.h"
#include "text/text_render.h"

namespace {

constexpr uint32_t kPaper = 0x00FFFFFF;
constexpr uint32_t kInk = 0x00000000;

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

#ifdef _WIN32
// The command-line witnesses are Linux programs.
bool HaveTool(const std::string&) { return false; }
std::string RunTool(const std::string&) { return ""; }
#else
bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string RunTool(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}
#endif

TTextStyle Style(const std::string& face) { return TTextStyle{face, 24, false, kInk}; }

// The font file the system gives a face, where it is that face's family
// (not a stand-in); "" otherwise.
std::string FontFileOf(const std::string& face) {
  const auto file = MatchFace(face, false);
  return file && FaceStandIn(face).empty() ? file->Path : "";
}

// The size of the font the system gives a face, which tells apart the
// versions of a font that recorded glyphs depend on.
size_t FontSizeOf(const std::string& face) {
  const auto file = MatchFace(face, false);
  if (!file) return 0;
  if (file->Bytes) return file->Bytes->size();
  std::ifstream in(file->Path, std::ios::binary | std::ios::ate);
  return in ? static_cast<size_t>(in.tellg()) : 0;
}

// Whether any installed font has a character, asked of the system itself.
bool AnyFontHas(uint32_t codePoint) {
#ifdef _WIN32
  struct TSearch {
    wchar_t Char;
    bool Found = false;
  } search{static_cast<wchar_t>(codePoint)};
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(
      dc, &all,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) -> int {
        auto& s = *reinterpret_cast<TSearch*>(param);
        HFONT f = CreateFontIndirectW(font);
        HDC fdc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(fdc, f);
        WORD glyph = 0xFFFF;
        s.Found = GetGlyphIndicesW(fdc, &s.Char, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
                  glyph != 0xFFFF;
        SelectObject(fdc, old);
        DeleteDC(fdc);
        DeleteObject(f);
        return s.Found ? 0 : 1;
      },
      reinterpret_cast<LPARAM>(&search), 0);
  DeleteDC(dc);
  return search.Found;
#else
  char pattern[32];
  std::snprintf(pattern, sizeof pattern, ":charset=%x", static_cast<unsigned>(codePoint));
  return !RunTool(std::string("fc-list '") + pattern + "' file").empty();
#endif
}

// Our glyphs of one run in hb-shape's notation: [gid=cluster+advance|...],
// with @x,y where a glyph is moved.
std::string AsHbShape(const std::vector<TLaidGlyph>& glyphs, size_t runStart) {
  std::ostringstream out;
  out << "[";
  bool first = true;
  for (const TLaidGlyph& g : glyphs) {
    if (g.RunStart != runStart) continue;
    if (!first) out << "|";
    first = false;
    out << g.Glyph << "=" << g.Cluster;
    if (g.XOffset != 0 || g.YOffset != 0) out << "@" << g.XOffset << "," << g.YOffset;
    out << "+" << g.Advance;
  }
  out << "]";
  return out.str();
}

std::string HbShape(const TLaidGlyph& run, const std::u32string& line) {
  std::string text;
  for (size_t i = run.RunStart; i < run.RunStart + run.RunLength; ++i) AppendUtf8(text, line[i]);
  return RunTool("hb-shape --no-glyph-names --font-funcs=ot --face-index=" +
             std::to_string(run.FontIndex) + " --direction=" + (run.RightToLeft ? "rtl" : "ltr") +
             " " + Quoted(run.FontFile) + " " + Quoted(text));
}

struct TShapeCase {
  const char* Name;
  const char* Face;
  std::string Text;
  size_t Runs;  // how many runs the line splits into
  // What hb-shape gave for each run, left to right, and the size of the
  // font file it gave it for.
  std::string Recorded;
  size_t RecordedFontSize;
};

class CaptionShapingTest : public ::testing::TestWithParam<TShapeCase> {};

TEST_P(CaptionShapingTest, EveryRunMatchesHbShape) {
  const TShapeCase& c = GetParam();
  if (FontFileOf(c.Face).empty()) GTEST_SKIP() << c.Face << " is not installed";
  const bool tool = HaveTool("hb-shape");
  const bool recordedFont = FontSizeOf(c.Face) == c.RecordedFontSize;
  if (!tool && !recordedFont)
    GTEST_SKIP() << "hb-shape (libharfbuzz-bin) is not installed, and this " << c.Face
                 << " is not the one the glyphs were recorded with";
  const std::vector<TLaidGlyph> glyphs = ShapeCaptionLine(Style(c.Face), c.Text);
  ASSERT_FALSE(glyphs.empty());
  const std::u32string line = *Utf8ToCodePoints(c.Text);
  size_t runs = 0;
  std::string all;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (i > 0 && glyphs[i].RunStart == glyphs[i - 1].RunStart) continue;
    ++runs;
    SCOPED_TRACE("run from character " + std::to_string(glyphs[i].RunStart));
    const std::string ours = AsHbShape(glyphs, glyphs[i].RunStart);
    if (tool) {
      EXPECT_EQ(ours, HbShape(glyphs[i], line));
    }
    all += (all.empty() ? "" : " ") + ours;
  }
  for (const TLaidGlyph& g : glyphs) EXPECT_NE(g.Glyph, 0u) << "a missing-glyph box";
  if (recordedFont) {
    EXPECT_EQ(all, c.Recorded);
  }
  EXPECT_EQ(runs, c.Runs);
}

// DejaVu Sans 2.37 and Lohit Devanagari 2.95 as Debian 12 has them.
constexpr size_t kDejaVuSize = 759720;
constexpr size_t kLohitSize = 155012;

const TShapeCase kShapeCases[] = {
    // Joining forms: each letter takes its initial, medial or final form.
    {"Arabic", "DejaVu Sans",
     "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85", 1,
     "[5340=12+1363|5337=11+624|5256=10+624|5318=9+988|5337=8+624|5256=7+624|5259=6+570|3=5+651|"
     "5256=4+624|5260=3+618|5277=2+1266|5288=1+1130|5341=0+1097]",
     kDejaVuSize},
    // Digits inside right-to-left text run left to right: three runs.
    {"Hebrew with digits", "DejaVu Sans",
     "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", 3,
     "[1332=4+1359|1331=3+1164|1324=2+558|1337=1+1282|3=0+651] [20=0+1303|21=1+1303|22=2+1303] "
     "[3=4+651|1332=3+1359|1324=2+558|1331=1+1164|1344=0+1451]",
     kDejaVuSize},
    // Conjuncts: k+virama+ssa and t+virama+ra become single glyphs, and the
    // i sign moves before its consonant.
    {"Devanagari conjuncts", "Lohit Devanagari",
     "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAF", 1,
     "[520=0+657|368=3+266|593=3+539|352=7+596]", kLohitSize},
    // Latin beside Greek needs no code page: one left-to-right run per script.
    {"Greek and Latin", "DejaVu Sans", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 Athens", 2,
     "[807=0+1401|845=1+1253|835=2+1298|850=3+1144|838=4+1350|3=5+651] "
     "[36=0+1365|87=1+803|75=2+1298|72=3+1260|81=4+1298|86=5+1067]",
     kDejaVuSize},
};

INSTANTIATE_TEST_SUITE_P(Scripts, CaptionShapingTest, ::testing::ValuesIn(kShapeCases),
                         [](const auto& param) {
                           std::string name = param.param.Name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(CaptionShaping, DevanagariConjunctsTakeFewerGlyphsThanCharacters) {
  if (FontFileOf("Lohit Devanagari").empty()) GTEST_SKIP() << "Lohit Devanagari is not installed";
  const std::string text = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7";  // k virama ssa
  EXPECT_EQ(ShapeCaptionLine(Style("Lohit Devanagari"), text).size(), 1u);
}

// The order the characters are drawn in, as fribidi --vtol tells it; each
// line with what it told when the line was written.
TEST(CaptionShaping, VisualOrderMatchesFribidi) {
  const bool tool = HaveTool("fribidi");
  const std::pair<std::string, std::string> lines[] = {
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",
       "12 11 10 9 8 5 6 7 4 3 2 1 0"},
      {"Menu \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 2024 end",
       "0 1 2 3 4 10 11 12 13 9 8 7 6 5 14 15 16 17"},
      {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 (12.5) abc \xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
       "20 19 18 17 16 13 14 15 12 11 7 8 9 10 6 5 4 3 2 1 0"},
      // Trailing blanks take the paragraph's level.
      {"\xD7\x90 \xD7\x91  ", "4 3 2 1 0"},
  };
  for (const auto& [line, recorded] : lines) {
    SCOPED_TRACE(line);
    std::string ours;
    for (const size_t i : CaptionVisualOrder(Style("DejaVu Sans"), line))
      ours += (ours.empty() ? "" : " ") + std::to_string(i);
    EXPECT_EQ(ours, recorded);
    if (tool) {
      EXPECT_EQ(ours, RunTool("printf '%s\\n' " + Quoted(line) +
                          " | fribidi --nopad --nobreak --novisual --vtol"));
    }
  }
}

// DejaVu Sans has no CJK: the characters come from a font that has them,
// shaped as hb-shape shapes them in that font.
TEST(CaptionShaping, MissingCharactersComeFromAFontThatHasThem) {
#ifndef _WIN32
  if (!HaveTool("fc-list")) GTEST_SKIP() << "fc-list is not installed";
#endif
  if (FontFileOf("DejaVu Sans").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  if (!AnyFontHas(0x6771)) GTEST_SKIP() << "no installed font has CJK";
  const std::string text = "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC";  // Tokyo, then two ideographs
  const std::vector<TLaidGlyph> glyphs = ShapeCaptionLine(Style("DejaVu Sans"), text);
  ASSERT_EQ(glyphs.size(), 8u);
  const std::string dejavu = FontFileOf("DejaVu Sans");
  EXPECT_EQ(glyphs[0].FontFile, dejavu);
  const TLaidGlyph& ideograph = glyphs.back();
  EXPECT_NE(ideograph.FontFile, dejavu);
  EXPECT_NE(ideograph.Glyph, 0u);
#ifndef _WIN32
  const std::string having = RunTool("fc-list ':charset=6771' file");
  EXPECT_NE(having.find(ideograph.FontFile), std::string::npos) << having;
#endif
  if (HaveTool("hb-shape")) {
    EXPECT_EQ(AsHbShape(glyphs, ideograph.RunStart),
              HbShape(ideograph, *Utf8ToCodePoints(text)));
  }
}

#ifdef _WIN32
// Where a face's own font link names a font that has the character, that
// font draws it before any other; in a collection, the face the link names.
// The link is made for a face of the test's own, to a copy of whichever font
// the system offers for an ideograph without one.
TEST(CaptionShaping, TheFaceFontLinkComesFirst) {
  if (!AnyFontHas(0x6771)) GTEST_SKIP() << "no installed font has CJK";
  const std::optional<TFaceFile> any = MatchFaceForChar("", false, 0x6771);
  ASSERT_TRUE(any);
  std::string bytes;
  if (any->Bytes) {
    bytes = *any->Bytes;
  } else {
    std::ifstream in(any->Path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(bytes.empty());
  // The last face of a collection, so that picking by name shows.
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  std::string family;
  long index = 0;
  for (long i = 0, faces = 1; i < faces; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                           static_cast<FT_Long>(bytes.size()), i, &face) != 0)
      break;
    faces = face->num_faces;
    if (face->family_name && FT_Get_Char_Index(face, 0x6771) != 0) {
      family = face->family_name;
      index = i;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  ASSERT_FALSE(family.empty());

  TTempDir dir;
  const std::string file = dir.Path() + "\\linked.ttc";
  std::ofstream(file, std::ios::binary) << bytes;
  const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";
  const wchar_t* face = L"Menushell Linked Test Face";
  HKEY link = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &link,
                      nullptr) != ERROR_SUCCESS)
    GTEST_SKIP() << "the font link cannot be written here (it needs an administrator)";
  // Two entries: a file that is not there is passed over.
  std::wstring value = L"MISSING.TTC,Nothing" + std::wstring(1, L'\0');
  for (const char c : file + "," + family) value += static_cast<wchar_t>(c);
  value += std::wstring(2, L'\0');
  const LONG set = RegSetValueExW(link, face, 0, REG_MULTI_SZ,
                                  reinterpret_cast<const BYTE*>(value.data()),
                                  static_cast<DWORD>(value.size() * sizeof(wchar_t)));
  const std::optional<TFaceFile> linked =
      set == ERROR_SUCCESS ? MatchFaceForChar("Menushell Linked Test Face", false, 0x6771)
                           : std::nullopt;
  RegDeleteValueW(link, face);
  RegCloseKey(link);
  ASSERT_EQ(set, ERROR_SUCCESS);
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->Path, file);
  EXPECT_EQ(linked->Index, index);
}
#endif

// Where a caption's ink lies in its box: every pixel that is not paper.
struct TInk {
  int Top = -1, Bottom = -1, Left = -1, Right = -1;  // -1: no ink at all
  bool Colour = false;  // some pixel is neither paper, ink nor a grey between
};

TInk InkOf(const TBitmap& bmp) {
  TInk ink;
  for (int y = 0; y < bmp.Height; ++y) {
    for (int x = 0; x < bmp.Width; ++x) {
      const uint32_t p = bmp.At(x, y) & 0xFFFFFF;
      if (p == kPaper) continue;
      if (ink.Top < 0) ink.Top = y;
      ink.Bottom = y;
      ink.Left = ink.Left < 0 ? x : std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
      const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF),
                b = static_cast<int>(p & 0xFF);
      if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ink.Colour = true;
    }
  }
  return ink;
}

TBitmap Drawn(const char* face, int pixels, const std::string& caption, int width, int height) {
  TBitmap bmp(width, height, kPaper);
  DrawCaption(bmp, TTextStyle{face, pixels, false, kInk}, caption);
  return bmp;
}

// Whether the system's fallback for a character is the font file a case
// was written against (its name, without the folder).
bool FallbackIs(const char* face, char32_t c, const std::string& file) {
  const std::optional<TFaceFile> found = MatchFaceForChar(face, false, c);
  return found && found->Path.size() >= file.size() &&
         found->Path.compare(found->Path.size() - file.size(), file.size(), file) == 0;
}

// Chinese, Japanese and Thai have no spaces between words: lines break
// between ideographs and kana (never before closing punctuation) and
// between Thai words, so the whole caption is on the screen.
TEST(CaptionShaping, TextWithoutSpacesWrapsWithinItsBox) {
  const struct {
    const char* Name;
    char32_t Needs;  // a character the fallback must have
    int Pixels, Width, Height;
    std::string Caption;
  } cases[] = {
      {"Japanese", 0x3053, 24, 432, 90,
       "このゲームは最大４人まで遊べます。コインを入れてスタートボタンを押してください。"},
      {"Chinese", 0x6B22, 24, 300, 90, "欢迎来到我们的游戏中心，请投币后按开始键开始游戏。"},
      {"Thai", 0x0E0B, 32, 300, 120, "ซื้อตั๋วที่นี่ กรุณาใส่เหรียญแล้วกดปุ่มเริ่ม"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!AnyFontHas(c.Needs)) continue;
    // Thai words are found by ICU's dictionary; Uniscribe's stand-in under
    // Wine has none.
    if (c.Needs == 0x0E0B && TextBreaksLibrary() != "ICU") continue;
    const TTextStyle style{"Arial", c.Pixels, false, kInk};
    const TCaptionFit fit = CaptionFit(style, c.Caption, c.Width, c.Height);
    EXPECT_EQ(fit.Wider, 0);
    EXPECT_EQ(fit.Below, 0);
    const TInk ink = InkOf(Drawn("Arial", c.Pixels, c.Caption, c.Width, c.Height));
    EXPECT_GT(ink.Bottom, c.Pixels * 3 / 2) << "one line only";
    EXPECT_GT(ink.Right, c.Width * 3 / 4) << "lines end long before the edge";
  }
}

// A line is as tall as every font on it needs: marks that fallback fonts
// put above and below their letters stay inside the box, and a caption
// whose ink still passes it is told by how much.
TEST(CaptionShaping, MarksFromAnyFontAreDrawnWhole) {
  const struct {
    const char* Name;
    const char* Face;
    int Pixels, Width, Height;
    std::string Caption;
  } cases[] = {
      {"Thai tone marks", "Arial", 32, 300, 60, "ซื้อตั๋วที่นี่"},
      {"Arabic shadda and tanween", "Arial", 24, 200, 40, "مُحَمَّدٌ كِتَابًا"},
      {"Devanagari vowel signs below", "Arial", 17, 100, 30, "कृपया दू"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!AnyFontHas(Utf8ToCodePoints(c.Caption)->front())) continue;
    const TTextStyle style{c.Face, c.Pixels, false, kInk};
    EXPECT_EQ(CaptionFit(style, c.Caption, c.Width, c.Height).Below, 0);
    const TInk ink = InkOf(Drawn(c.Face, c.Pixels, c.Caption, c.Width, c.Height));
    EXPECT_GT(ink.Top, 0) << "marks cut at the top edge";
    EXPECT_LT(ink.Bottom, c.Height - 1) << "marks cut at the bottom edge";
  }
  // Too small a box: the check's measure says how far the ink reaches past it.
  if (AnyFontHas(0x0915)) {
    const int below = CaptionFit({"Arial", 17, false, kInk}, "कृपया दू", 100, 20).Below;
    const TInk ink = InkOf(Drawn("Arial", 17, "कृपया दू", 100, 40));
    EXPECT_EQ(below, ink.Bottom + 1 - 20);
  }
  // Text the code page holds is never measured: it keeps its old drawing.
  EXPECT_EQ(CaptionFit({"Arial", 40, false, kInk}, "Start the game now", 30, 10).Below, 0);
}

// The paragraph's direction comes from its first strong character: an
// Arabic or Hebrew paragraph starts at the right edge, one that starts
// with a Latin word at the left, whatever follows.
TEST(CaptionShaping, RightToLeftParagraphsStartAtTheRight) {
  const struct {
    const char* Name;
    std::string Caption;
    bool RightToLeft;
  } cases[] = {
      {"Arabic", "مرحبا بالعالم", true},
      {"Hebrew with digits", "שלום 123 עולם", true},
      {"digits first, then Hebrew", "123 שלום", true},
      {"Latin first", "Menu שלום", false},
      {"Greek", "Ελληνικά", false},
  };
  if (FontFileOf("DejaVu Sans").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TInk ink = InkOf(Drawn("DejaVu Sans", 24, c.Caption, 400, 40));
    ASSERT_GE(ink.Left, 0);
    if (c.RightToLeft) {
      EXPECT_GE(ink.Right, 400 - 4);
      EXPECT_GT(ink.Left, 100);
    } else {
      EXPECT_LE(ink.Left, 4);
      EXPECT_LT(ink.Right, 300);
    }
  }
}

// Emoji that only a colour font has come in colour, scaled to the text:
// no taller than the line, and inside a box two lines high.
TEST(CaptionShaping, ColourEmojiAreDrawnAtTheTextsSize) {
  if (!AnyFontHas(0x1F47E)) GTEST_SKIP() << "no installed font has emoji";
  const std::string caption = "A\xF0\x9F\x91\xBE" "B \xF0\x9F\xA5\xB3 C\xF0\x9F\xA6\x84" "D";
  const TInk ink = InkOf(Drawn("Arial", 19, caption, 200, 40));
  EXPECT_TRUE(ink.Colour);
  EXPECT_LE(ink.Bottom - ink.Top + 1, 19 * 3 / 2);
  EXPECT_EQ(CaptionFit({"Arial", 19, false, kInk}, caption, 200, 40).Below, 0);
  EXPECT_LT(ink.Right, 150) << "emoji wider than the text's size";
}

// A letter written with a separate mark draws as the composed letter does,
// its accent in place; where the face lacks a mark, the letter and its
// mark come from one font that has both.
TEST(CaptionShaping, ALetterAndItsMarksDrawAsOne) {
  const std::pair<std::string, std::string> same[] = {
      {"Zu\xCC\x88rich \xCE\xB1", "Z\xC3\xBCrich \xCE\xB1"},
      {"N\xCC\x83 \xCE\xB1", "\xC3\x91 \xCE\xB1"},
      {"Vie\xCC\xA3\xCC\x82t \xCE\xB1", "Vi\xE1\xBB\x87t \xCE\xB1"},
  };
  for (const auto& [written, composed] : same) {
    SCOPED_TRACE(written);
    const TBitmap a = Drawn("Arial", 24, written, 200, 40);
    const TBitmap b = Drawn("Arial", 24, composed, 200, 40);
    EXPECT_EQ(a.Pixels, b.Pixels);
  }
  // Liberation Sans, Arial's stand-in, has no combining enclosing circle:
  // the x it circles comes from the font that draws the circle.
  if (!AnyFontHas(0x20DD)) GTEST_SKIP() << "no installed font has U+20DD";
  const std::vector<TLaidGlyph> glyphs = ShapeCaptionLine(Style("Arial"), "ax\xE2\x83\x9D" "b");
  std::vector<std::string> clusterFonts;
  for (const TLaidGlyph& g : glyphs) {
    const size_t at = g.RunStart + g.Cluster;
    if (at == 1 || at == 2) clusterFonts.push_back(g.FontFile);
  }
  ASSERT_FALSE(clusterFonts.empty());
  for (const std::string& font : clusterFonts) EXPECT_EQ(font, clusterFonts.front());
  EXPECT_NE(clusterFonts.front(), glyphs.front().FontFile) << "the face has no such circle";
}

// Small pictures, looked at once when they were made, that catch drawing
// faults the glyph lists cannot: a run drawn at the wrong place, a mark
// lost, a wrapped line in the wrong order. MENUSHELL_WRITE_REFERENCES=1
// writes them anew.
struct TPictureCase {
  const char* File;
  const char* Face;
  std::string Caption;
  int Width, Height;
  bool Bold;
  // A character the fallback draws, and the font file it was drawn from.
  char32_t Fallback = 0;
  const char* FallbackFile = "";
};

TEST(CaptionShaping, DrawsLikeItsReferences) {
  const TPictureCase cases[] = {
      {"arabic.png", "DejaVu Sans",
       "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85", 150, 34, false},
      // Wrapped between words: the first words of a right-to-left sentence
      // are on the first line.
      {"arabic_wrapped.png", "DejaVu Sans",
       "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85 \xD9\x81\xD9\x8A "
       "\xD8\xA7\xD9\x84\xD9\x85\xD8\xAA\xD8\xAD\xD9\x81",
       110, 62, true},
      {"hebrew_digits.png", "DejaVu Sans",
       "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", 170, 34, false},
      {"devanagari.png", "Lohit Devanagari",
       "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAF", 120, 40, false},
      {"cjk_fallback.png", "DejaVu Sans", "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC", 130, 34, false},
      // Wrapped between kana and ideographs, never before the full stop.
      {"japanese_wrapped.png", "Arial",
       "このゲームは最大４人まで遊べます。コインを入れてスタートボタンを押してください。", 300, 130,
       false, 0x3053, "wqy-microhei.ttc"},
      // Every tone mark whole above its consonant, in a box just tall enough.
      {"thai_marks.png", "Arial", "ซื้อตั๋วที่นี่", 220, 48, false, 0x0E0B, "Loma.ttf"},
      {"emoji.png", "Arial", "A\xF0\x9F\x91\xBE" "B \xF0\x9F\xA5\xB3 C\xF0\x9F\xA6\x84" "D", 200, 34,
       false, 0x1F47E, "NotoColorEmoji.ttf"},
  };
  const bool write = std::getenv("MENUSHELL_WRITE_REFERENCES") != nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    if (FontFileOf(c.Face).empty()) continue;
    if (std::string(c.File) == "cjk_fallback.png" && !AnyFontHas(0x6771)) continue;
    if (c.Fallback && !FallbackIs(c.Face, c.Fallback, c.FallbackFile)) continue;
    TBitmap bmp(c.Width, c.Height, kPaper);
    DrawCaption(bmp, TTextStyle{c.Face, 24, c.Bold, kInk}, c.Caption);
    const std::string path = std::string(MENUSHELL_TEST_DATA_DIR) + "/text/" + c.File;
    if (write) {
      std::ofstream(path, std::ios::binary) << EncodePng(bmp);
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const TBitmap reference =
        DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(reference.Width, bmp.Width);
    ASSERT_EQ(reference.Height, bmp.Height);
    int wrong = 0;
    for (int y = 0; y < bmp.Height; ++y)
      for (int x = 0; x < bmp.Width; ++x)
        if ((reference.At(x, y) & 0xFFFFFF) != (bmp.At(x, y) & 0xFFFFFF)) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
