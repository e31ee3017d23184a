// Composes the current menu into the back buffer once per tick and moves
// widget animation on.
#pragma once

#include <cstdint>

// Returns whether the back buffer may now hold another picture than after
// the previous call. Drawing the same menu in the same state again gives
// the same pixels (every copy overwrites, nothing blends), so that
// composition is skipped; the animation still moves on.
bool RenderMenu();

// Composes the menu at menuIndex as it stands, without moving its animation
// on (the picture before the first tick). Returns what RenderMenu returns.
bool DrawMenu(int32_t menuIndex);

// Makes the next RenderMenu compose in full, for callers that change
// pixels of loaded bitmaps or of the back buffer themselves.
void ForgetRenderedFrame();
