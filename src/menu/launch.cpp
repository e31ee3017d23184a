// The wait for a started program is a pumped wait like Delay's: ticks go on
// (they draw nothing while the menu is aside, but keep the service
// manager's watchdog fed and take the exit path when asked), so the end of
// the program is seen without blocking the frame loop, and a SIGTERM still
// ends the run in order. The program is left running then.
#include "menu/launch.h"

#include "engine/engine.h"
#include "engine/music.h"
#include "seams/seams.h"

namespace {

// How often the program's end is looked for: looking may mean reading the
// process table.
constexpr uint32_t kPollMs = 100;

bool gAside = false;

}  // namespace

bool SteppedAside() { return gAside; }

void ResetLaunchState() { gAside = false; }

TMenusAfter ExecAndReturn(const std::string& file) {
  const uint32_t generation = MenusGeneration;
  const std::unique_ptr<TLaunched> program = Platform().Shell->Launch(file);
  if (!program) return TMenusAfter::Same;
  const bool musicWasPlaying = MusicPlaying();
  if (musicWasPlaying) StopMusic();
  gAside = true;
  Platform().Display->StepAside();
  TClock& clock = *Platform().Clock;
  uint32_t lastLook = clock.GetTickCount();
  bool running = program->Running();
  while (running && RunState != kRunExit) {
    Platform().Pump->ProcessMessages();
    if (RunState == kRunExit) break;
    const uint32_t sinceLook = clock.GetTickCount() - lastLook;
    if (sinceLook >= kPollMs) {
      lastLook = clock.GetTickCount();
      running = program->Running();
    } else {
      Platform().Pump->WaitMessage(kPollMs - sinceLook);
    }
  }
  gAside = false;
  // An exit taken meanwhile has released the audio and the window; the
  // program runs on by itself.
  if (RunState == kRunExit) return MenusSince(generation);
  Platform().Display->ComeBack();
  if (musicWasPlaying) ResumeMusic();
  return MenusSince(generation);
}
