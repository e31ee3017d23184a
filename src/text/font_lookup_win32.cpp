// Font lookup on Windows: the face name through the registry's list of
// installed fonts (value names such as "Arial Bold (TrueType)", data a file
// under the Fonts folder or a full path), machine-wide first, then the
// user's own; GDI's font mapper, which hands over the font's bytes, for a
// face the list does not name.
#include "text/font_lookup.h"

#include <windows.h>

#include <cwctype>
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

// The system's font link is not asked yet: a character the face lacks draws
// as the face's missing-glyph box.
std::optional<TFaceFile> MatchFaceForChar(const std::string&, bool, uint32_t) {
  return std::nullopt;
}

bool FallbackHasChar(const std::string& faceName, uint32_t codePoint) {
  return MatchFaceForChar(faceName, false, codePoint).has_value();
}
