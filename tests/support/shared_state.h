// One reset for all the program's shared state, so that every test starts
// from how the program starts.
#pragma once

// Puts every piece of shared state back to how the program starts: the menu
// model, the back buffer, the configuration, the run state, the pointer, the
// presentation, the music stream and the saved desktop size.
void ResetSharedState();
