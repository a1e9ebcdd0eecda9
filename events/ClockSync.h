#pragma once

// Clock synchronisation: asks a Daytime service (RFC 867) for the time, sets the PC's local clock
// to it in China Standard Time (UTC+8) and then lets the overlay move its rows on.

#include "LocalTime.h"
#include "SystemClock.h"

#include <windows.h>

#include <functional>
#include <string>

// Posted to the overlay once the clock has been set from a reply; the overlay then calls
// AdvanceEvent for each of its rows on its own thread.
constexpr UINT kClockSetMessage = WM_APP + 0x44;

// Everything one synchronisation needs; each worker owns a copy, so it never touches the overlay
// object and may outlive it.
struct ClockSyncJob {
    std::wstring server; // IPv4 address of the Daytime service
    unsigned short port = 13;
    unsigned connectTimeoutMs = 5000;
    unsigned receiveTimeoutMs = 5000;
    LocalClock readLocalTime = ReadSystemLocalTime; // gives the milliseconds kept
    std::function<bool(const LocalTime&)> setLocalTime = SetSystemLocalTime; // may refuse
    HWND overlay = nullptr; // told with kClockSetMessage; may be gone
};

// The deployment's time server and the system clock, telling `overlay`.
ClockSyncJob ClockSyncJobFor(HWND overlay);

// One exchange on the calling thread. True when a reply in the expected form arrived and the
// clock was set from it (whatever the setter answered).
bool SyncClockOnce(const ClockSyncJob& job);

// Thread routine: takes ownership of a heap ClockSyncJob, runs SyncClockOnce and, when the clock
// was set and the overlay's window still exists, posts kClockSetMessage to it. Returns 0.
DWORD WINAPI SyncClock(LPVOID job);

// Runs SyncClock on a thread of its own that nobody waits for. False when the thread could not
// be started.
bool StartClockSync(const ClockSyncJob& job);
