// Composes the current menu into the back buffer once per tick and moves
// widget animation on.
#pragma once

void RenderMenu();
