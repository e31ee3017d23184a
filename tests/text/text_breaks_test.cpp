// Where lines may break and what a reader takes for one character, by
// Unicode's rules: the cases show the rules a hand-made split gets wrong
// (no break before closing punctuation or a prolonged sound mark, Thai
// words found by dictionary, a letter kept with its marks).
#include "text/text_breaks.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/codepage.h"

namespace {

// The text with '|' where the flags are set, between its first and last
// characters.
std::string Marked(const std::u32string& text, const std::vector<uint8_t>& flags) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && flags[i]) out += '|';
    AppendUtf8(out, text[i]);
  }
  return out;
}

std::u32string Chars(const std::string& utf8) { return Utf8ToCodePoints(utf8).value(); }

std::string Unmarked(std::string text) {
  std::erase(text, '|');
  return text;
}

// The tables are Unicode's rules as ICU applies them. A Windows without
// icu.dll (Wine among them) takes Uniscribe's breaks instead, and Wine's
// have no Thai dictionary, no emoji sequences and uneven CJK rules.
#define SKIP_WITHOUT_ICU()                                                                   \
  if (TextBreaksLibrary() != "ICU")                                                          \
  GTEST_SKIP() << "the breaks come from " << TextBreaksLibrary() << ", not ICU"

TEST(TextBreaks, LinesBreakWhereTheRulesAllow) {
  SKIP_WITHOUT_ICU();
  const char* cases[] = {
      // Blanks stay with the word before them; a hyphen ends a piece.
      "one |two-|three",
      // Between ideographs and kana, never before closing punctuation, the
      // prolonged sound mark or a small kana.
      "こ|の|ゲー|ム|は|最|大|４|人|ま|で|遊|べ|ま|す。|コ|イ|ン|を",
      "欢|迎|来|到|游|戏|中|心，|请|投|币",
      "Tokyo |東|京",
      // Thai has no spaces between words: the dictionary finds them.
      "ซื้อ|ตั๋ว|ที่|นี่",
  };
  for (const char* marked : cases) {
    const std::u32string text = Chars(Unmarked(marked));
    const std::vector<uint8_t> breaks = LineBreaks(text);
    ASSERT_EQ(breaks.size(), text.size() + 1);
    EXPECT_EQ(breaks.front(), 0);
    EXPECT_EQ(breaks.back(), 1);
    EXPECT_EQ(Marked(text, breaks), marked);
  }
  EXPECT_EQ(LineBreaks(U""), std::vector<uint8_t>{1});
}

TEST(TextBreaks, ClustersKeepALetterWithItsMarks) {
  SKIP_WITHOUT_ICU();
  const char* cases[] = {
      "Z|u\xCC\x88|r|i|c|h",              // u and a combining diaeresis
      "V|i|e\xCC\xA3\xCC\x82|t",          // two marks stacked on one letter
      "ที่|นี่",                               // Thai consonants, each with a vowel and a tone mark
      "a|\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7|b",  // a family
      "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD|!",  // a thumb with its skin tone
  };
  for (const char* marked : cases) {
    const std::u32string text = Chars(Unmarked(marked));
    const std::vector<uint8_t> starts = ClusterStarts(text);
    ASSERT_EQ(starts.size(), text.size() + 1);
    EXPECT_EQ(starts.front(), 1);
    EXPECT_EQ(starts.back(), 1);
    EXPECT_EQ(Marked(text, starts), marked);
  }
}

TEST(TextBreaks, ClustersAreComposedWhereThatKeepsTheText) {
  const struct {
    const char* Written;
    const char* Composed;
  } cases[] = {
      {"Zu\xCC\x88rich", "Z\xC3\xBCrich"},              // u + diaeresis: u with diaeresis
      {"N\xCC\x83", "\xC3\x91"},                        // N + tilde
      {"Vie\xCC\xA3\xCC\x82t", "Vi\xE1\xBB\x87t"},      // dot below and circumflex, in either order
      {"Vie\xCC\x82\xCC\xA3t", "Vi\xE1\xBB\x87t"},
      {"A\xCC\x8A", "\xC3\x85"},                        // A + ring above
      // A lone character is left as written, though NFC would swap it.
      {"\xE2\x84\xAB", "\xE2\x84\xAB"},                 // the angstrom sign
      {"\xEF\xA4\x80", "\xEF\xA4\x80"},                 // a CJK compatibility ideograph
      // A mark no letter composes with stays a mark.
      {"q\xCC\x88", "q\xCC\x88"},
  };
  for (const auto& c : cases) {
    std::string out;
    for (const char32_t ch : ComposeClusters(Chars(c.Written))) AppendUtf8(out, ch);
    EXPECT_EQ(out, c.Composed) << c.Written;
  }
}

}  // namespace
