// The elapsed time is an unsigned 32-bit difference, so a wait across the
// clock's wrap lasts its full length. Between passes the wait sleeps until
// the next event (a tick is one) or its own end, so a long wait costs no
// processor; an exit request ends it at once.
#include "engine/delay.h"

#include "engine/engine.h"
#include "seams/seams.h"

void Delay(int32_t milliseconds) {
  TClock& clock = *Platform().Clock;
  const uint32_t start = clock.GetTickCount();
  for (;;) {
    const int64_t elapsed = clock.GetTickCount() - start;
    if (elapsed >= milliseconds || RunState == kRunExit) return;
    Platform().Pump->ProcessMessages();
    if (RunState == kRunExit) return;
    // A nested wait run by those messages may have used up this one's time.
    const int64_t left = milliseconds - static_cast<int64_t>(clock.GetTickCount() - start);
    if (left <= 0) return;
    Platform().Pump->WaitMessage(static_cast<uint32_t>(left));
  }
}
