// The font answers of the menu set check's probe against the fonts this
// machine has installed (the set-up installs Liberation and DejaVu).
#include "app/check_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(CheckProbeTest, FacesAreFoundByFamilyOrMetricCompatibleAlias) {
  TCheckProbe probe;
  EXPECT_EQ(probe.FaceStandIn("Liberation Sans"), "");
  EXPECT_EQ(probe.FaceStandIn("DejaVu Sans"), "");
#ifndef _WIN32
  // Aliases fontconfig keeps for faces with the same metrics (Windows has
  // no such aliases: there a face is installed or it is not).
  EXPECT_EQ(probe.FaceStandIn("Arial"), "");
  EXPECT_EQ(probe.FaceStandIn("Times New Roman"), "");
  EXPECT_EQ(probe.FaceStandIn("arial"), "");
#endif
  EXPECT_EQ(probe.FaceStandIn(""), "");
  // A face nothing stands in for is drawn in a generic fallback.
  EXPECT_NE(probe.FaceStandIn("Menushell No Such Face"), "");
}

// What the probe finds missing, as "script: characters" per script.
std::string Missing(TCheckProbe& probe, const std::string& face, const std::string& text) {
  std::string out;
  for (const TMissingScript& script : probe.ScriptsNoFontHas(face, text)) {
    out += (out.empty() ? "" : "; ") + script.Script + ":";
    for (const char32_t c : script.Characters) {
      char code[16];
      std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out;
}

// An unassigned code point (U+0378) and one of the last plane's private use
// (U+10FFFD) are in no font; Greek is in the face itself, Chinese comes
// from the fallback, and blanks and line breaks need no glyph.
TEST(CheckProbeTest, CharactersNoInstalledFontHas) {
  TCheckProbe probe;
  const std::string greek = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC";
  EXPECT_EQ(Missing(probe, "Arial", "Options \t\r\n" + greek), "");
#ifndef _WIN32
  // Windows has no fallback yet that reaches Chinese from a Latin face.
  EXPECT_EQ(Missing(probe, "Arial", "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC"), "");
#endif
  EXPECT_EQ(Missing(probe, "Arial", "a\xCD\xB8" "b \xF4\x8F\xBF\xBD \xCD\xB8"),
            "private-use or unassigned characters: U+0378 U+10FFFD");
  EXPECT_EQ(Missing(probe, "Menushell No Such Face", "x\xCD\xB8"),
            "private-use or unassigned characters: U+0378");
}

// The check's measure of a caption in its box, with the fonts installed:
// Japanese wraps into a box tall enough for it, and says by how much a box
// one line high is too short; a word with no place to wrap says how much
// too wide; code-page captions are never measured.
TEST(CheckProbeTest, CaptionsThatPassTheirBoxesSayByHowMuch) {
  TCheckProbe probe;
  const std::string japanese =
      "\xE3\x81\x93\xE3\x81\xAE\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x81\xAF\xE6\x9C\x80"
      "\xE5\xA4\xA7\xEF\xBC\x94\xE4\xBA\xBA\xE3\x81\xBE\xE3\x81\xA7\xE9\x81\x8A\xE3\x81\xB9"
      "\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82";
  if (!probe.ScriptsNoFontHas("Arial", japanese).empty()) GTEST_SKIP() << "no Japanese font";
  const TCaptionFit tall = probe.CaptionFit({"Arial", 24, false, 200, 120}, japanese);
  EXPECT_EQ(tall.Below, 0);
  EXPECT_EQ(tall.Wider, 0);
  const TCaptionFit low = probe.CaptionFit({"Arial", 24, false, 200, 30}, japanese);
  EXPECT_GT(low.Below, 24);
  EXPECT_EQ(low.Wider, 0);
  // Greek letters with no space between them: one piece, wider than the box.
  const std::string word = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1\xCE\xB9\xCE\xBA\xCE\xAC";
  const TCaptionFit wide = probe.CaptionFit({"Arial", 24, false, 40, 60}, word);
  EXPECT_GT(wide.Wider, 40);
  EXPECT_EQ(probe.CaptionFit({"Arial", 24, false, 10, 5}, "Caf\xC3\xA9 au lait").Below, 0);
}

}  // namespace

