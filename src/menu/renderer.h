// Composes the current menu into the back buffer once per tick and moves
// widget animation on.
//
// Images without alpha are copied: each pixel replaces what was there. An
// image with alpha (a PNG) is blended over what this frame has drawn beneath
// it: the background, then the widgets before it. Where the frame draws
// nothing beneath it (outside the background, or in a menu without one, and
// no earlier widget there) it lies over black, the colour of a new back
// buffer: before the widgets are drawn, the parts of the back buffer that a
// blended image covers outside the background are cleared. A background
// with alpha is blended over black. So a frame's pixels depend only on the
// menu and its state, never on what the previous frame left under a blended
// image, and a menu with no image with alpha clears nothing.
#pragma once

#include <cstdint>
#include <string>

// Returns whether the back buffer may now hold another picture than after
// the previous call. Drawing the same menu in the same state again gives the
// same pixels (copies overwrite, blends lie over pixels this frame drew), so
// that composition is skipped; the animation still moves on.
// BackBuffer.Damage then holds where the picture differs from the one the
// previous call left: the whole buffer after a menu switch, a new
// background or marks, another set of widgets or a new buffer; else, where
// each widget drawn differently was and is now, the pixels that really
// changed there; nothing when unchanged.
bool RenderMenu();

// The frame counter that paces the animation: a widget moves on to its next
// frame on the ticks where it is a multiple of the widget's FrameDelay. It
// counts from 0 to 31999 and starts again.
extern int32_t FrameCount;

// A tick's picture: RenderMenu, then the frame is counted (FrameCount).
// Returns what RenderMenu returns.
bool AdvanceFrame();

// Composes the menu at menuIndex as it stands, without moving its animation
// on (the picture before the first tick). Returns what RenderMenu returns.
bool DrawMenu(int32_t menuIndex);

// Makes the next RenderMenu compose in full, for callers that change
// pixels of loaded bitmaps or of the back buffer themselves.
void ForgetRenderedFrame();

// ResetMenuState's part for this file: nothing composed yet, the frame
// counter at 0. A global added here belongs in this reset and in
// DescribeRendererState.
void ResetRendererState();
std::string DescribeRendererState();
