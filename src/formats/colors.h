// Colour text and colour values. A colour value is 0x00BBGGRR (red in the low
// byte); a value with high byte 0x80 names a desktop colour by its index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);

// A colour name (any case) or a number by the integer rule.
// Throws EError("'%s' is not a valid integer value") for anything else.
TColor StringToColor(const std::string& text);

// Every colour name, as it is best written.
std::vector<std::string> ColorNames();

// Resolves a colour value to a pixel (0x00RRGGBB); desktop colours come from
// a fixed table of the classic desktop scheme.
uint32_t ColorToPixel(TColor color);
