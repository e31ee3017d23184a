// Font lookup on Windows: the face name through the registry's list of
// installed fonts (value names such as "Arial Bold (TrueType)", data a file
// under the Fonts folder or a full path), machine-wide first, then the
// user's own; GDI's font mapper, which hands over the font's bytes, for a
// face the list does not name. A character a face lacks comes from the
// fonts the system links to that face, then from fonts that cover many
// scripts on most Windows machines, then from any installed family.
#include "text/font_lookup.h"
#include "text/script_names.h"

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "formats/codepage.h"
#include "text/text_render.h"
#include "os/win32_text.h"

namespace {

constexpr const wchar_t* kFontsKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring FontsFolder() {
  wchar_t windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  return (n > 0 && n < MAX_PATH ? std::wstring(windows, n) : std::wstring(L"C:\\Windows")) + L"\\Fonts";
}

// The file a registry value names: a full path as it stands, a bare name
// below the Fonts folder.
std::wstring FontFile(const std::wstring& data) {
  const bool full = data.size() >= 3 && data[1] == L':';
  const bool unc = data.size() >= 2 && data[0] == L'\\' && data[1] == L'\\';
  return full || unc ? data : FontsFolder() + L"\\" + data;
}

// The file of the value named exactly one of names, looked for in the
// machine's list, then the user's; "" when none.
std::wstring FindInRegistry(const std::vector<std::wstring>& names) {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kFontsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    std::wstring found;
    for (DWORD i = 0; found.empty(); ++i) {
      wchar_t name[512];
      DWORD nameLength = 512;
      wchar_t data[1024];
      DWORD dataBytes = sizeof data - sizeof(wchar_t);
      DWORD type = 0;
      const LONG r = RegEnumValueW(key, i, name, &nameLength, nullptr, &type,
                                   reinterpret_cast<BYTE*>(data), &dataBytes);
      if (r == ERROR_NO_MORE_ITEMS) break;
      if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
      data[dataBytes / sizeof(wchar_t)] = L'\0';
      const std::wstring valueName(name, nameLength);
      for (const std::wstring& wanted : names) {
        if (SameText(valueName, wanted)) {
          found = FontFile(data);
          break;
        }
      }
    }
    RegCloseKey(key);
    if (!found.empty()) return found;
  }
  return L"";
}

std::vector<std::wstring> ValueNames(const std::wstring& family, const wchar_t* style) {
  std::vector<std::wstring> names;
  for (const wchar_t* kind : {L"TrueType", L"OpenType"}) {
    names.push_back(family + style + L" (" + kind + L")");
  }
  return names;
}

// What GDI's font mapper gives for a face name: the face it chose and, when
// asked, the font's bytes.
struct TGdiFont {
  std::wstring Face;
  bool IsBold = false;
  std::shared_ptr<const std::string> Bytes;
};

std::optional<TGdiFont> AskGdi(const std::wstring& family, bool bold, bool wantBytes) {
  LOGFONTW request{};
  request.lfHeight = -16;
  request.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  request.lfCharSet = DEFAULT_CHARSET;
  request.lfOutPrecision = OUT_TT_ONLY_PRECIS;  // captions come in any size
  request.lfQuality = ANTIALIASED_QUALITY;
  lstrcpynW(request.lfFaceName, family.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&request);
  if (!font) return std::nullopt;
  HDC dc = CreateCompatibleDC(nullptr);
  std::optional<TGdiFont> result;
  if (dc) {
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    const int faceLength = GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    TGdiFont found{std::wstring(face, faceLength > 0 ? static_cast<size_t>(faceLength - 1) : 0),
                   metrics.tmWeight >= FW_BOLD, nullptr};
    if (wantBytes) {
      const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
      if (size != GDI_ERROR && size > 0) {
        auto bytes = std::make_shared<std::string>(size, '\0');
        if (GetFontData(dc, 0, 0, bytes->data(), size) == size) found.Bytes = std::move(bytes);
      }
    }
    if (!wantBytes || found.Bytes) result = std::move(found);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(font);
  return result;
}

}  // namespace

std::optional<TFaceFile> MatchFace(const std::string& faceName, bool bold) {
  const std::wstring family = Utf8ToWide(faceName);
  if (!family.empty()) {
    if (bold) {
      const std::wstring file = FindInRegistry(ValueNames(family, L" Bold"));
      if (!file.empty()) return TFaceFile{WideToUtf8(file), 0, true, nullptr};
    }
    std::vector<std::wstring> names = ValueNames(family, L"");
    for (const std::wstring& name : ValueNames(family, L" Regular")) names.push_back(name);
    const std::wstring file = FindInRegistry(names);
    if (!file.empty()) return TFaceFile{WideToUtf8(file), 0, false, nullptr};
  }
  const std::optional<TGdiFont> gdi = AskGdi(family, bold, true);
  if (!gdi) return std::nullopt;
  // Faces told apart by the name GDI chose, so that one font is opened once.
  return TFaceFile{"gdi:" + WideToUtf8(gdi->Face) + (gdi->IsBold ? ":bold" : ""), 0, gdi->IsBold,
                   gdi->Bytes};
}

std::string FaceStandIn(const std::string& faceName) {
  if (faceName.empty()) return "";
  const std::wstring family = Utf8ToWide(faceName);
  std::vector<std::wstring> names = ValueNames(family, L"");
  for (const std::wstring& name : ValueNames(family, L" Regular")) names.push_back(name);
  if (!FindInRegistry(names).empty()) return "";
  const std::optional<TGdiFont> gdi = AskGdi(family, false, false);
  if (!gdi || gdi->Face.empty()) return "(no font)";
  if (SameText(gdi->Face, family)) return "";
  return WideToUtf8(gdi->Face);
}

namespace {

constexpr const wchar_t* kFontLinkKey =
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";

// Faces that cover the scripts a Latin face lacks on most Windows machines,
// asked after the font link: Greek, Cyrillic, Arabic and Hebrew, Chinese,
// Japanese and Korean, the Indic scripts, symbols.
constexpr const wchar_t* kCommonFallbacks[] = {
    L"Segoe UI",      L"Arial Unicode MS", L"Microsoft YaHei", L"MS Gothic", L"SimSun",
    L"Malgun Gothic", L"Nirmala UI",       L"Mangal",          L"Tahoma",    L"Segoe UI Symbol",
};

// A font that may stand in: a file (with the face name to pick in a
// collection) or a face name GDI hands over.
struct TCandidate {
  std::wstring File;
  std::wstring Face;
};

// The font link's list for a face: values "FILE,Face" or "FILE,Face,x,y"
// (scaling for GDI), or a bare "FILE".
std::vector<TCandidate> FontLink(const std::wstring& face) {
  std::vector<TCandidate> links;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontLinkKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return links;
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key, face.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      type == REG_MULTI_SZ && bytes > 0) {
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 2, L'\0');
    if (RegQueryValueExW(key, face.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &bytes) == ERROR_SUCCESS) {
      for (const wchar_t* entry = data.data(); *entry; entry += wcslen(entry) + 1) {
        const std::wstring line(entry);
        const size_t comma = line.find(L',');
        TCandidate link{FontFile(line.substr(0, comma)), L""};
        if (comma != std::wstring::npos) {
          const size_t end = line.find(L',', comma + 1);
          link.Face = line.substr(comma + 1, end == std::wstring::npos ? end : end - comma - 1);
        }
        links.push_back(link);
      }
    }
  }
  RegCloseKey(key);
  return links;
}

// Every installed family, by the names GDI knows them (vertical "@" faces
// left out).
std::vector<std::wstring> InstalledFamilies() {
  std::vector<std::wstring> families;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return families;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(
      dc, &all,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM found) -> int {
        auto& list = *reinterpret_cast<std::vector<std::wstring>*>(found);
        const std::wstring name = font->lfFaceName;
        if ((type & TRUETYPE_FONTTYPE) && !name.empty() && name[0] != L'@') {
          bool known = false;
          for (const std::wstring& have : list) known = known || SameText(have, name);
          if (!known) list.push_back(name);
        }
        return 1;
      },
      reinterpret_cast<LPARAM>(&families), 0);
  DeleteDC(dc);
  return families;
}

std::shared_ptr<const std::string> ReadWholeFile(const std::wstring& file) {
  std::ifstream in(std::filesystem::path(file), std::ios::binary);
  if (!in) return nullptr;
  auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>());
  return bytes->empty() ? nullptr : bytes;
}

// The TrueType font GDI gives for a face name, of any script; null if none.
HFONT CreateFaceFont(const std::wstring& face) {
  LOGFONTW request{};
  request.lfHeight = -16;
  request.lfCharSet = DEFAULT_CHARSET;
  request.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lstrcpynW(request.lfFaceName, face.c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&request);
}

// The whole font GDI uses for a face, a collection with all its faces, when
// the face is installed under that very name.
std::shared_ptr<const std::string> GdiFontBytes(const std::wstring& face) {
  HFONT font = CreateFaceFont(face);
  if (!font) return nullptr;
  std::shared_ptr<std::string> bytes;
  if (HDC dc = CreateCompatibleDC(nullptr)) {
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    if (SameText(chosen, face)) {
      constexpr DWORD kCollection = 0x66637474;  // "ttcf", as GDI reads table tags
      for (const DWORD table : {kCollection, DWORD{0}}) {
        const DWORD size = GetFontData(dc, table, 0, nullptr, 0);
        if (size == GDI_ERROR || size == 0) continue;
        bytes = std::make_shared<std::string>(size, '\0');
        if (GetFontData(dc, table, 0, bytes->data(), size) == size) break;
        bytes.reset();
      }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(font);
  return bytes;
}

// Whether the font GDI gives for a face name is that face and has the
// character.
bool GdiHasChar(const std::wstring& face, wchar_t c) {
  HFONT font = CreateFaceFont(face);
  if (!font) return false;
  bool has = false;
  if (HDC dc = CreateCompatibleDC(nullptr)) {
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    WORD glyph = 0xFFFF;
    has = SameText(chosen, face) &&
          GetGlyphIndicesW(dc, &c, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(font);
  return has;
}

// The candidates looked at so far, each open in FreeType once, to ask which
// characters it has.
class TCoverage {
public:
  TCoverage() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~TCoverage() {
    for (auto& [key, font] : fonts_)
      if (font.Face) FT_Done_Face(font.Face);
    if (library_) FT_Done_FreeType(library_);
  }
  TCoverage(const TCoverage&) = delete;
  TCoverage& operator=(const TCoverage&) = delete;

  // The face file of a candidate when it has the character.
  std::optional<TFaceFile> Offer(const TCandidate& candidate, uint32_t codePoint) {
    const TFont& font = Open(candidate);
    if (!font.Face || FT_Get_Char_Index(font.Face, codePoint) == 0) return std::nullopt;
    TFaceFile file;
    file.Path = font.Path;
    file.Index = font.Index;
    file.IsBold = (font.Face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    file.Bytes = font.Bytes;
    return file;
  }

  std::mutex Lock;

private:
  struct TFont {
    std::string Path;
    int Index = 0;
    std::shared_ptr<const std::string> Bytes;
    FT_Face Face = nullptr;
  };

  const TFont& Open(const TCandidate& candidate) {
    const auto key = std::make_pair(candidate.File, candidate.Face);
    if (const auto known = fonts_.find(key); known != fonts_.end()) return known->second;
    TFont& font = fonts_[key];
    if (!library_) return font;
    std::shared_ptr<const std::string> bytes;
    if (!candidate.File.empty()) {
      bytes = ReadWholeFile(candidate.File);
      font.Path = WideToUtf8(candidate.File);
    } else {
      bytes = GdiFontBytes(candidate.Face);
      font.Path = "gdi:" + WideToUtf8(candidate.Face) + ":collection";
      font.Bytes = bytes;
    }
    if (!bytes) return font;
    // In a collection, the face named; the first face otherwise.
    const std::string wanted = WideToUtf8(candidate.Face);
    long faces = 1;
    for (long i = 0; i < faces; ++i) {
      FT_Face face = nullptr;
      if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes->data()),
                             static_cast<FT_Long>(bytes->size()), i, &face) != 0)
        break;
      faces = face->num_faces;
      const bool named = !wanted.empty() && face->family_name &&
                         SameText(Utf8ToWide(face->family_name), candidate.Face);
      if (!font.Face || named) {
        if (font.Face) FT_Done_Face(font.Face);
        font.Face = face;
        font.Index = static_cast<int>(i);
      } else {
        FT_Done_Face(face);
      }
      if (named || wanted.empty()) break;
    }
    // FreeType reads from the bytes for as long as the face is open.
    font.Bytes = bytes;
    return font;
  }

  FT_Library library_ = nullptr;
  std::map<std::pair<std::wstring, std::wstring>, TFont> fonts_;
};

TCoverage& Coverage() {
  static TCoverage coverage;
  return coverage;
}

}  // namespace

std::optional<TFaceFile> MatchFaceForChar(const std::string& faceName, bool,
                                          uint32_t codePoint) {
  TCoverage& coverage = Coverage();
  const std::lock_guard<std::mutex> hold(coverage.Lock);
  const std::wstring family = Utf8ToWide(faceName);
  std::vector<TCandidate> candidates;
  if (!family.empty()) candidates = FontLink(family);
  for (const wchar_t* face : kCommonFallbacks) {
    for (const TCandidate& link : FontLink(face)) candidates.push_back(link);
  }
  for (const wchar_t* face : kCommonFallbacks) candidates.push_back({L"", face});
  for (const TCandidate& candidate : candidates) {
    if (const std::optional<TFaceFile> file = coverage.Offer(candidate, codePoint)) return file;
  }
  // The last resort: any installed family, in the order GDI lists them. GDI
  // tells first, without the font's bytes, whether a family has the
  // character, which it can for the Basic Multilingual Plane only.
  if (codePoint > 0xFFFF) return std::nullopt;
  static const std::vector<std::wstring> families = InstalledFamilies();
  for (const std::wstring& face : families) {
    if (!GdiHasChar(face, static_cast<wchar_t>(codePoint))) continue;
    if (const std::optional<TFaceFile> file = coverage.Offer({L"", face}, codePoint)) return file;
  }
  return std::nullopt;
}

bool FallbackHasChar(const std::string& faceName, uint32_t codePoint) {
  return MatchFaceForChar(faceName, false, codePoint).has_value();
}

// Fonts for a script come with Windows' optional features, not packages.
std::string FontPackageForScript(const std::string&) { return ""; }
