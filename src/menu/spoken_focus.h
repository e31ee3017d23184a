// Spoken focus: with Speak=1, each time the arrows' focus or the pointer
// comes to another place of the current menu, the words of that place are
// said through the speech seam, cutting off the words of the last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menu/model.h"

// The words a widget says: its spoken label, else its caption with each
// line break a blank; empty when it has neither, or when it is not drawn
// (a picture hidden by its tag, a widget of no kind).
std::string WordsOf(const TMenuWidget& w);

// The words of the place at a point (as UnderPoint takes it): those of the
// topmost widget there that has any, so that an image button under a
// caption says the caption.
std::string WordsAt(const std::vector<TMenuWidget>& widgets, int64_t x, int64_t y, int64_t scale);

// The words a focus stop says: the words at its centre.
std::string WordsOfStop(const std::vector<TMenuWidget>& widgets, size_t index);

// Once per tick, after the pointer has been tracked: when the focus (or,
// without one, the topmost widget under the pointer) is another place than
// at the last tick, says its words, or silences the last words when it has
// none. The pointer's words are those under it, else those at the centre
// of the widget it is on. The pointer leaving every widget lets the last
// words finish. Nothing happens without Speak=1.
void SpeakChangedPlace();

// The place last spoken of is forgotten, as when the process starts.
void ResetSpokenFocusState();
std::string DescribeSpokenFocusState();
