// The elapsed time is an unsigned 32-bit difference, so a wait across the
// clock's wrap lasts its full length.
#include "engine/delay.h"

#include "platform/seams.h"

void Delay(int32_t milliseconds) {
  TClock& clock = *Platform().Clock;
  const uint32_t start = clock.GetTickCount();
  while (static_cast<int64_t>(clock.GetTickCount() - start) < milliseconds) {
    Platform().Pump->ProcessMessages();
  }
}
