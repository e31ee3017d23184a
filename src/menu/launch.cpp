// The wait for a started program is a pumped wait like Delay's: ticks go on
// (they draw nothing while the menu is aside, but keep the service
// manager's watchdog fed and take the exit path when asked), so the end of
// the program is seen without blocking the frame loop, and a SIGTERM still
// ends the run in order. The program is left running then. A program that
// ended but left others of its session running keeps the menu hidden; after
// a while that is said, naming them, since nothing else shows it.
#include "menu/launch.h"

#include <optional>

#include "engine/engine.h"
#include "engine/music.h"
#include "seams/seams.h"

namespace {

// How often the program's end is looked for: looking may mean reading the
// process table.
constexpr uint32_t kPollMs = 100;

// How long after the started program itself ended the menu goes on waiting
// for what it left running before it says what that is.
constexpr uint32_t kLingerMs = 10000;

// Tells, once, what keeps the menu hidden after the program ended.
void TellWhatLingers(const std::string& file, TLaunched& program) {
  std::string listed;
  for (const std::string& other : program.Others()) listed += (listed.empty() ? "" : ", ") + other;
  if (listed.empty()) listed = "processes of its session";
  WriteStderrLine("'" + file + "' ended, but the menu stays hidden until what it left running "
                  "ends: " + listed);
}

bool gAside = false;

}  // namespace

bool SteppedAside() { return gAside; }

void ResetLaunchState() { gAside = false; }

TMenusAfter ExecAndReturn(const std::string& file) {
  const uint32_t generation = MenusGeneration;
  Platform().Display->AwaitKeysLetGo();
  // A close or a signal meanwhile ends the run before anything starts.
  if (RunState == kRunExit) return MenusSince(generation);
  const std::unique_ptr<TLaunched> program = Platform().Shell->Launch(file);
  if (!program) return TMenusAfter::Same;
  const bool musicWasPlaying = MusicPlaying();
  if (musicWasPlaying) StopMusic();
  gAside = true;
  Platform().Display->StepAside();
  TClock& clock = *Platform().Clock;
  uint32_t lastLook = clock.GetTickCount();
  bool running = program->Running();
  // When the program itself was seen ended, while others of its session
  // ran on; whether that was told.
  std::optional<uint32_t> endedAt;
  bool told = false;
  while (running && RunState != kRunExit) {
    Platform().Pump->ProcessMessages();
    if (RunState == kRunExit) break;
    const uint32_t sinceLook = clock.GetTickCount() - lastLook;
    if (sinceLook >= kPollMs) {
      lastLook = clock.GetTickCount();
      running = program->Running();
      if (running && !endedAt && program->ProgramEnded()) endedAt = lastLook;
      if (running && endedAt && !told && lastLook - *endedAt >= kLingerMs) {
        TellWhatLingers(file, *program);
        told = true;
      }
    } else {
      Platform().Pump->WaitMessage(kPollMs - sinceLook);
    }
  }
  // Input given to the window until the very end is still the program's
  // time: it is taken now, while the menu is aside, and dropped.
  if (RunState != kRunExit) Platform().Pump->ProcessMessages();
  gAside = false;
  // An exit taken meanwhile has released the audio and the window; the
  // program runs on by itself.
  if (RunState == kRunExit) return MenusSince(generation);
  Platform().Display->ComeBack();
  if (musicWasPlaying) ResumeMusic();
  return MenusSince(generation);
}
