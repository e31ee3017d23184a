// The colour names that data files may use and the classic desktop scheme
// that stands for the system colours.
#include "formats/colors.h"

#include <array>
#include <cctype>
#include <string_view>

#include "formats/int_text.h"

namespace {

// Turns colour text into colour values and colour values into pixels. StringToColor looks through
// the name table and leaves other text to StrToInt; ColorToPixel replaces system colours from the
// desktop table and then swaps red and blue. The two tables are tied together: a system name holds
// kSystem plus an index into the desktop scheme, so an entry moved in one must be matched in the
// other. Both are constant, so calls share no changing state.
struct NamedColor {
  std::string_view name;
  uint32_t value;
};

constexpr uint32_t kSystem = 0x80000000u;

// ColorNames returns the names in this order. The size must match the list: a larger one would
// leave entries with empty names, which StringToColor would match to empty text.
constexpr std::array<NamedColor, 42> kColorNames{{
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000},
    {"clOlive", 0x008080}, {"clNavy", 0x800000}, {"clPurple", 0x800080},
    {"clTeal", 0x808000}, {"clGray", 0x808080}, {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clScrollBar", kSystem + 0}, {"clBackground", kSystem + 1},
    {"clActiveCaption", kSystem + 2}, {"clInactiveCaption", kSystem + 3},
    {"clMenu", kSystem + 4}, {"clWindow", kSystem + 5},
    {"clWindowFrame", kSystem + 6}, {"clMenuText", kSystem + 7},
    {"clWindowText", kSystem + 8}, {"clCaptionText", kSystem + 9},
    {"clActiveBorder", kSystem + 10}, {"clInactiveBorder", kSystem + 11},
    {"clAppWorkSpace", kSystem + 12}, {"clHighlight", kSystem + 13},
    {"clHighlightText", kSystem + 14}, {"clBtnFace", kSystem + 15},
    {"clBtnShadow", kSystem + 16}, {"clGrayText", kSystem + 17},
    {"clBtnText", kSystem + 18}, {"clInactiveCaptionText", kSystem + 19},
    {"clBtnHighlight", kSystem + 20}, {"cl3DDkShadow", kSystem + 21},
    {"cl3DLight", kSystem + 22}, {"clInfoText", kSystem + 23},
    {"clInfoBk", kSystem + 24}, {"clNone", 0x1FFFFFFF},
}};

// The classic desktop scheme, as 0x00BBGGRR, by system colour index.
constexpr std::array<uint32_t, 25> kDesktopScheme{{
    0xC8D0D4, 0x808000, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000,
    0x000000, 0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A,
    0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF,
    0x404040, 0xC8D0D4, 0x000000, 0xE1FFFF,
}};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for negative values, which a plain char above
    // 0x7F can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

TColor StringToColor(const std::string& text) {
  for (const auto& entry : kColorNames) {
    // System values have the top bit set and so become negative as TColor; ColorToPixel casts back
    // to unsigned before testing them.
    if (SameIgnoringCase(entry.name, text)) return static_cast<TColor>(entry.value);
  }
  return StrToInt(text);
}

uint32_t ColorToPixel(TColor color) {
  auto bits = static_cast<uint32_t>(color);
  // The whole high byte must be 0x80, so clNone (0x1FFFFFFF) is not looked up and comes out as
  // white, 0xFFFFFF.
  if ((bits & 0xFF000000u) == kSystem) {
    const uint32_t index = bits & 0xFF;
    // An index past the scheme gives black. clBtnFace, 0x8000000F, takes entry 15, 0xC8D0D4, and
    // the swap below returns 0xD4D0C8.
    bits = index < kDesktopScheme.size() ? kDesktopScheme[index] : 0;
  }
  const uint32_t r = bits & 0xFF, g = (bits >> 8) & 0xFF, b = (bits >> 16) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

std::vector<std::string> ColorNames() {
  std::vector<std::string> names;
  names.reserve(kColorNames.size());
  for (const NamedColor& c : kColorNames) names.emplace_back(c.name);
  return names;
}
