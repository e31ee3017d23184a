// Background music: one stream at a time, from a file below the executable's
// directory, looping or once.
#pragma once

#include <cstdint>
#include <string>

extern uint32_t Stream;  // current stream handle; 0 before the first

void InitAudio();
void FreeAudio();
void LoadMusic(const std::string& fileName, bool looping);
void RestartMusic();
void StopMusic();
void ResumeMusic();
// Whether the current stream is playing now.
bool MusicPlaying();
// Once a tick: lets the sound device go while no music is loaded.
void RestAudio();
