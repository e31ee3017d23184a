// Engine state shared by every subsystem: the run state and how large the
// picture is presented.
#pragma once

#include <cstdint>
#include <string>

// One of the four values below; a byte, as the rest of the system reads it.
extern uint8_t RunState;
constexpr uint8_t kRunEntryWaiting = 0;  // an entry command is waiting
constexpr uint8_t kRunBackToGame = 1;    // a command asked to go back to the game
constexpr uint8_t kRunMenu = 2;          // a menu is running and takes input
constexpr uint8_t kRunExit = 3;          // exit requested; nothing more is drawn or run

// Enlargement factor of the presentation: the output's density, or the
// whole factor of the maximised, fitted picture (else 1).
extern uint8_t Scale;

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
