// UTF-8 to and from the UTF-16 that every Windows call takes; defined in
// os_win32.cpp, for the Windows-only parts of the platform layer.
#pragma once

#include <cstddef>
#include <string>

std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const wchar_t* text, size_t length);
inline std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.data(), text.size()); }
