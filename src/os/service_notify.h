// Implemented in os_posix_notify.cpp and os_win32.cpp, one per system.
// The service manager that started the program, where there is one (systemd,
// which names its socket in NOTIFY_SOCKET): what to tell it, and how often it
// wants to hear that the program lives. Elsewhere, and on Windows, both are
// no-ops.
#pragma once

#include <cstdint>

// Sends a state ("READY=1", "WATCHDOG=1") to the service manager; false when
// none listens.
bool OsNotifyServiceManager(const char* state);
// The watchdog interval the service manager asks for, in microseconds; 0
// when it asks for none, or asks it of a process that is neither this one
// nor its parent (the main process of the unit, a compositor that started
// the menu as its client).
uint64_t OsServiceWatchdogMicroseconds();
