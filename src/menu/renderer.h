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

// Draws only what changed since the previous call. Each widget's look (the
// strip or sheet in use, the frame, the place, a picture's tag, a
// scrollbar's value, a checkbox's state) is compared with the look it was
// last drawn with; the parts of the buffer a changed look touches are
// redrawn from the background up (the background only where no opaque image
// will lie), every widget that reaches into them drawn again there in index
// order, so the picture is exactly the one a full composition would leave. Those parts are: a checkbox's mark when only its
// state changed, a scrollbar's thumb where it was and is when only its value
// changed, within an image widget shown in another frame or strip where the
// two frames' own pixels differ (the only pixels ever compared), and
// otherwise where the widget was and is. A new menu, background, marks or
// set of widgets, a reload, a new back buffer or the first call compose the
// whole picture. A call in which no look changed touches no pixel.
// BackBuffer.Damage then holds the parts drawn; the return value tells
// whether there are any.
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
// pixels of loaded bitmaps or of the back buffer themselves, or give a
// widget other bitmaps.
void ForgetRenderedFrame();

// The pixel work of the last composition: pixels written into the back
// buffer, and pixels of animation frames compared to find where a widget's
// new frame differs from its last.
struct TRenderWork {
  int64_t Written = 0;
  int64_t Compared = 0;
};
const TRenderWork& LastRenderWork();

// ResetMenuState's part for this file: nothing composed yet, the frame
// counter at 0. A global added here belongs in this reset and in
// DescribeRendererState.
void ResetRendererState();
std::string DescribeRendererState();
