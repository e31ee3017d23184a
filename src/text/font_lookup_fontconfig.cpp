// Font lookup through fontconfig: the family after the configuration's
// substitutions, so that Arial finds a metric-compatible stand-in.
#include "text/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <vector>

#include "text/script_names.h"
#include "text/text_render.h"

namespace {

struct TPatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPatternHandle = std::unique_ptr<FcPattern, TPatternFree>;

// The usual configuration rewrites a light face's weight to the one asked
// for and says so through FC_EMBOLDEN; without that rule the weight tells.
bool HasRealBold(FcPattern* match) {
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) return false;
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  return weight >= FC_WEIGHT_BOLD;
}

// The font fontconfig picks for a face name and weight, asked as captions
// ask it: the family after the configuration's substitutions (aliases, then
// generic fallbacks), which are returned too.
struct TFaceMatch {
  TPatternHandle Pattern;  // the request after substitution
  TPatternHandle Font;
};

std::optional<TFaceMatch> MatchPattern(const std::string& faceName, bool bold) {
  if (!FcInit()) return std::nullopt;
  TPatternHandle pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  if (!faceName.empty()) {
    const std::string family = faceName;  // fontconfig speaks UTF-8
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // Ranks above the family, so a bitmap-only family loses to an outline
  // one: captions come in any size.
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  TPatternHandle match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return std::nullopt;
  return TFaceMatch{std::move(pattern), std::move(match)};
}

// Whether a family fontconfig matched stands for the face asked for: the
// face itself, or an alias the configuration binds as the same family (the
// metric-compatible ones: Arial and Liberation Sans), which takes the face's
// strong binding. Generic fallbacks are bound weakly.
bool MatchesFaceOrAlias(const TFaceMatch& match, const FcChar8* asked) {
  std::vector<const FcChar8*> accepted{asked};
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(match.Pattern.get(), FC_FAMILY, i, &value, &binding) ==
                  FcResultMatch;
       ++i) {
    if (value.type == FcTypeString && binding != FcValueBindingWeak) accepted.push_back(value.u.s);
  }
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(match.Font.get(), FC_FAMILY, i, &family) == FcResultMatch;
       ++i) {
    for (const FcChar8* name : accepted) {
      if (FcStrCmpIgnoreCase(family, name) == 0) return true;
    }
  }
  return false;
}

struct TCharSetFree {
  void operator()(FcCharSet* chars) const { FcCharSetDestroy(chars); }
};
using TCharSetHandle = std::unique_ptr<FcCharSet, TCharSetFree>;

// The characters of every installed font together. Listing every font is
// slow next to one lookup, so it is done once; a font installed while the
// program runs is not seen.
TCharSetHandle AllFontsCharSet() {
  if (!FcInit()) return nullptr;
  TCharSetHandle all(FcCharSetCreate());
  TPatternHandle any(FcPatternCreate());
  FcObjectSet* wanted = FcObjectSetBuild(FC_CHARSET, nullptr);
  FcFontSet* fonts = all && any && wanted ? FcFontList(nullptr, any.get(), wanted) : nullptr;
  if (wanted) FcObjectSetDestroy(wanted);
  if (!fonts) return all;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch)
      FcCharSetMerge(all.get(), chars, nullptr);
  }
  FcFontSetDestroy(fonts);
  return all;
}

}  // namespace

// fontconfig 2.14 loses a few bytes while parsing its configuration, the
// first time it is used; without this every leak-checked build that draws a
// caption would fail at exit. Weak, so a program-wide list can replace it.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

std::optional<TFaceFile> MatchFace(const std::string& faceName, bool bold) {
  const std::optional<TFaceMatch> match = MatchPattern(faceName, bold);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match->Font.get(), FC_FILE, 0, &file) != FcResultMatch)
    return std::nullopt;
  TFaceFile found;
  found.Path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match->Font.get(), FC_INDEX, 0, &found.Index);
  found.IsBold = HasRealBold(match->Font.get());
  return found;
}

std::string FaceStandIn(const std::string& faceName) {
  if (faceName.empty()) return "";
  const std::optional<TFaceMatch> match = MatchPattern(faceName, false);
  if (!match) return "(no font)";
  const std::string asked = faceName;
  if (MatchesFaceOrAlias(*match, reinterpret_cast<const FcChar8*>(asked.c_str()))) return "";
  FcChar8* family = nullptr;
  if (FcPatternGetString(match->Font.get(), FC_FAMILY, 0, &family) != FcResultMatch) return "(no font)";
  return reinterpret_cast<const char*>(family);
}

namespace {

struct TFontSetFree {
  void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
};
using TFontSetHandle = std::unique_ptr<FcFontSet, TFontSetFree>;

// Every installed font in the order fontconfig prefers them for a face and
// weight. Asking with the character as well only moves the fonts without
// it behind the others and leaves the order of those with it as it is, so
// the first font of this one order that has a character is fontconfig's
// own answer for it; sorting once per face spares a sort of every font for
// each character. Kept for the process, as the list of fonts is.
const FcFontSet* SortedFonts(const std::string& faceName, bool bold) {
  static std::mutex lock;
  static std::map<std::pair<std::string, bool>, TFontSetHandle> sorted;
  const std::lock_guard<std::mutex> hold(lock);
  const auto key = std::make_pair(faceName, bold);
  if (const auto known = sorted.find(key); known != sorted.end()) return known->second.get();
  TFontSetHandle& fonts = sorted[key];
  TPatternHandle pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  if (!faceName.empty())
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  fonts.reset(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
  return fonts.get();
}

}  // namespace

std::optional<TFaceFile> MatchFaceForChar(const std::string& faceName, bool bold,
                                          uint32_t codePoint) {
  if (!FcInit()) return std::nullopt;
  const FcFontSet* fonts = SortedFonts(faceName, bold);
  if (!fonts) return std::nullopt;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcCharSet* chars = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
        !FcCharSetHasChar(chars, codePoint) ||
        FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
      continue;
    TFaceFile face;
    face.Path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &face.Index);
    face.IsBold = HasRealBold(fonts->fonts[i]);
    return face;
  }
  return std::nullopt;
}

// The fallback chooses among every font fontconfig sorts for the face, and
// that is every installed font: whichever has the character will do.
bool FallbackHasChar(const std::string&, uint32_t codePoint) {
  static const TCharSetHandle all = AllFontsCharSet();
  return all && FcCharSetHasChar(all.get(), codePoint);
}

// Debian's Noto packages draw nearly every living script; the Chinese,
// Japanese and Korean ones and the colour emoji come apart, and Thai has
// the Thai community's own fonts.
std::string FontPackageForScript(const std::string& code) {
  if (code.empty() || code == "Zzzz") return "";
  if (code == "Hani" || code == "Hira" || code == "Kana" || code == "Hang" || code == "Bopo")
    return "fonts-noto-cjk";
  if (code == "Zsye") return "fonts-noto-color-emoji";
  if (code == "Thai") return "fonts-thai-tlwg";
  if (code == "Tibt") return "fonts-noto-extra";
  return "fonts-noto-core";
}
