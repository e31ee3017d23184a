// Implemented in text_breaks_posix.cpp and text_breaks_win32.cpp, one per system.
// The few calls of ICU's C interface that line breaks, clusters and
// composition need, as plain function pointers: linked on Linux, found in
// the system's icu.dll on Windows (10, version 1903, and later).
#pragma once

#include <cstdint>

struct TIcuCalls {
  // Status codes above 0 are failures; text is UTF-16.
  void* (*OpenBreaks)(int kind, const char* locale, const char16_t* text, int32_t length, int* status);
  void (*SetText)(void* breaks, const char16_t* text, int32_t length, int* status);
  int32_t (*First)(void* breaks);
  int32_t (*Next)(void* breaks);
  void (*CloseBreaks)(void* breaks);
  const void* (*Composer)(int* status);
  int32_t (*Compose)(const void* composer, const char16_t* text, int32_t length, char16_t* out,
                     int32_t capacity, int* status);
  // Whether text is composed already (nonzero), so that nothing changes.
  int8_t (*IsComposed)(const void* composer, const char16_t* text, int32_t length, int* status);
  // A property value's number from one of its names, and its long name.
  int32_t (*PropertyValue)(int property, const char* alias);
  const char* (*PropertyValueName)(int property, int32_t value, int choice);
};

inline constexpr int kIcuCharacterBreaks = 0;
inline constexpr int kIcuLineBreaks = 2;
inline constexpr int32_t kIcuDone = -1;
inline constexpr int kIcuScriptProperty = 0x100A;
inline constexpr int kIcuLongName = 1;

// Null where the system has no ICU.
const TIcuCalls* IcuCalls();
