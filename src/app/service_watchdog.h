// Keeps a service manager informed: ready once the first frame is shown,
// then alive from every tick at half the watchdog interval it asked for. Only
// ticks feed it, so a loop that hangs (or a tick that never returns) stops
// the notes and gets the program restarted.
#pragma once

#include <cstdint>

class TServiceWatchdog {
public:
  // Reads what the service manager asks for from the environment.
  TServiceWatchdog();

  // "READY=1", once.
  void Ready();
  // From the tick: "WATCHDOG=1" when half the interval has passed since the
  // last one. nowMs is the clock seam's time.
  void Tick(uint32_t nowMs);

private:
  uint32_t periodMs_ = 0;  // 0: no watchdog
  bool ready_ = false;
  bool fed_ = false;
  uint32_t lastFed_ = 0;
};
