// The menu set check (`menushell --check`): reads the menu set as a start
// would, with the same readers and rules but no window and no audio device,
// and finds every problem it can: errors that would stop or break a start,
// and warnings of what would silently misbehave at run time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "menu/diagnostics.h"
#include "menu/model.h"
#include "seams/seams.h"

// Checks the menu set of the current directory, config.cfg read from
// ExeDir(). Diagnostics come ordered by file (config.cfg, the script, the
// text-widget files in menu order), then by line.
std::vector<TDiagnostic> CheckMenuSet(TMediaProbe& probe);

// The warnings about a set loaded with a sink, placed by its sources. The
// back buffer is screenWidth x screenHeight; 0 when it is not known, which
// leaves out what depends on it.
void WarnAboutMenuSet(const TMenuSet& set, int32_t screenWidth, int32_t screenHeight,
                      TMediaProbe& probe, TDiagnosticSink& sink);

// Orders diagnostics of a set as CheckMenuSet does: by file in the order a
// start reads them, then by line; what one place holds keeps its order.
void SortByPlace(std::vector<TDiagnostic>& items, const TMenuSet& set);

// Writes every diagnostic of CheckMenuSet as one line on out; returns the
// exit status: 1 when there is an error, else 0.
int RunMenuCheck(TMediaProbe& probe, std::FILE* out);
