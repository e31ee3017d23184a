// Implemented in font_lookup_fontconfig.cpp and font_lookup_win32.cpp, one per system.
// Which font file draws a face name: fontconfig on Linux, the registry's
// font list and GDI on Windows. FreeType then draws from the bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The font a face name and weight resolve to, and whether its strokes are
// bold already or bold has to be made up. Bytes, when set, is the font
// itself (a font the system hands over without a file); otherwise Path names
// the file.
struct TFaceFile {
  std::string Path;
  int Index = 0;
  bool IsBold = false;
  std::shared_ptr<const std::string> Bytes;
};

// faceName is UTF-8 as read from the data; "" asks for the default.
std::optional<TFaceFile> MatchFace(const std::string& faceName, bool bold);

// The first font the system offers for a character that the face lacks (the
// face's own family and weight asked for, so that the stand-in suits it), or
// nullopt when no installed font has the character.
std::optional<TFaceFile> MatchFaceForChar(const std::string& faceName, bool bold,
                                          uint32_t codePoint);

// Whether a font the fallback takes characters from has the character, for
// a caption in the face: with fontconfig any installed font at all (the
// coverage of every font, gathered once per process); on Windows the fonts
// MatchFaceForChar offers.
bool FallbackHasChar(const std::string& faceName, uint32_t codePoint);
