// Engine state shared by every subsystem: the run state, the pointer as the
// window reports it, and how the picture is presented.
#pragma once

#include <cstdint>
#include <string>

// One of the four values below; a byte, as the rest of the system reads it.
extern uint8_t RunState;
constexpr uint8_t kRunEntryWaiting = 0;  // an entry command is waiting
constexpr uint8_t kRunBackToGame = 1;    // a command asked to go back to the game
constexpr uint8_t kRunMenu = 2;          // a menu is running and takes input
constexpr uint8_t kRunExit = 3;          // exit requested; nothing more is drawn or run

// Pointer position relative to the presented image, in window pixels.
extern int32_t MouseX;
extern int32_t MouseY;
// MouseX and MouseY both at this value: no pointer rests over the picture,
// as on a touch screen once the finger is lifted. Nothing lies under it.
constexpr int32_t kPointerAway = INT32_MIN;
extern bool MouseDown;  // a press is pending

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Enlargement factor of the maximised, fitted presentation (else 1), and the
// rectangle that enlarged picture fills.
extern uint8_t Scale;
extern TRect StretchRect;

// Round to nearest, an exact half going to the even neighbour.
int32_t RoundHalfEven(double value);

// Puts this room's shared state back as a process starts: the globals above,
// the music stream, the configuration with what config.cpp keeps beside it,
// and no hook in config.cfg's replacement. A global added to this room
// belongs in this reset and in DescribeEngineState.
void ResetEngineState();
// This room's globals as "name=value" lines, so that a test can tell them
// from a fresh process's.
std::string DescribeEngineState();
