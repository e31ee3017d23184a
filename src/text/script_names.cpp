/*
 * Sorts characters by script with HarfBuzz's built-in Unicode data and turns the resulting codes
 * into names for messages. The two steps meet in the four-letter code: ScriptCodeOf makes it, and
 * ScriptName looks it up in its own table, then in ICU if the system has it. IsMark answers
 * separately from the character's general category. Nothing changeable is kept between calls.
 */
#include "text/script_names.h"

#include <hb.h>

#include <algorithm>

#include "text/icu_calls.h"

#include <string_view>
#include <utility>

std::string ScriptCodeOf(char32_t c) {
  const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), c);
  // Unassigned and private-use code points: no package can promise them.
  if (script == HB_SCRIPT_UNKNOWN) return "Zzzz";
  // Common and inherited characters have no script of their own, so the code point decides:
  // U+1F600 lies within the first range and gives "Zsye", while a comma lies in neither and gives
  // the empty code.
  if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED) {
    // Pictographs and the emoji blocks; the symbols among them draw in
    // colour from the same fonts.
    const bool emoji = (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF);
    return emoji ? "Zsye" : "";
  }
  // hb_tag_to_string writes exactly four bytes and no terminator, so the fifth is set by hand
  // before the array becomes a string.
  char code[5];
  hb_tag_to_string(hb_script_to_iso15924_tag(script), code);
  code[4] = '\0';
  return code;
}

std::string ScriptName(const std::string& code) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"Adlm", "Adlam"},         {"Arab", "Arabic"},          {"Armn", "Armenian"},
      {"Beng", "Bengali"},       {"Bopo", "Bopomofo"},        {"Cans", "Canadian syllabics"},
      {"Cher", "Cherokee"},      {"Cyrl", "Cyrillic"},        {"Deva", "Devanagari"},
      {"Ethi", "Ethiopic"},      {"Geor", "Georgian"},        {"Grek", "Greek"},
      {"Gujr", "Gujarati"},      {"Guru", "Gurmukhi"},        {"Hang", "Hangul"},
      {"Hani", "Han (Chinese characters)"},                   {"Hebr", "Hebrew"},
      {"Hira", "Hiragana"},      {"Java", "Javanese"},        {"Kana", "Katakana"},
      {"Khmr", "Khmer"},         {"Knda", "Kannada"},         {"Laoo", "Lao"},
      {"Latn", "Latin"},         {"Mlym", "Malayalam"},       {"Mong", "Mongolian"},
      {"Mymr", "Myanmar"},       {"Nkoo", "N'Ko"},            {"Olck", "Ol Chiki"},
      {"Orya", "Odia"},          {"Sinh", "Sinhala"},         {"Sund", "Sundanese"},
      {"Syrc", "Syriac"},        {"Taml", "Tamil"},           {"Telu", "Telugu"},
      {"Tfng", "Tifinagh"},      {"Tglg", "Tagalog"},         {"Thaa", "Thaana"},
      {"Thai", "Thai"},          {"Tibt", "Tibetan"},         {"Vaii", "Vai"},
      {"Yiii", "Yi"},            {"Zsye", "emoji"},           {"Bali", "Balinese"},
      {"Cham", "Cham"},          {"Lisu", "Lisu"},            {"Tale", "Tai Le"},
      {"Copt", "Coptic"},        {"Zyyy", "symbols"},
      {"Zzzz", "private-use or unassigned characters"},
  };
  // The table is asked first, so its wording wins over ICU's: "Cans" reads "Canadian syllabics",
  // not "Canadian Aboriginal".
  for (const auto& [known, name] : kNames)
    if (known == code) return std::string(name);
  // Rarer scripts by Unicode's own long name ("Old_Hungarian").
  if (const TIcuCalls* icu = IcuCalls()) {
    // ICU answers an unknown code with a negative number. Zero is a real value, hence the test for
    // >= 0 before asking for its name.
    const int32_t value = icu->PropertyValue(kIcuScriptProperty, code.c_str());
    const char* name = value >= 0 ? icu->PropertyValueName(kIcuScriptProperty, value, kIcuLongName) : nullptr;
    if (name) {
      // The name belongs to ICU and is constant, so the underscores are replaced in a copy.
      std::string spaced = name;
      std::replace(spaced.begin(), spaced.end(), '_', ' ');
      return spaced;
    }
  }
  return code;
}

bool IsMark(char32_t c) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}
