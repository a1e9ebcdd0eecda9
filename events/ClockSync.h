#pragma once

// Clock synchronisation: asks a Daytime service (RFC 867) for the time, sets the PC's local clock
// to it in China Standard Time (UTC+8) and then lets the overlay move its rows on.

#include "LocalTime.h"
#include "SystemClock.h"
#include "WindowQueue.h"
#include "WorkerThread.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Everything one synchronisation needs; each worker owns a copy, so it never touches the overlay
// object and may outlive it.
struct ClockSyncJob {
    std::wstring server; // IPv4 address of the Daytime service
    unsigned short port = 13;
    unsigned connectTimeoutMs = 5000;
    unsigned receiveTimeoutMs = 5000;
    LocalClock readLocalTime = ReadSystemLocalTime; // gives the milliseconds kept
    std::function<bool(const LocalTime&)> setLocalTime = SetSystemLocalTime; // may refuse
    // Where the row refresh goes once the clock was set: the overlay's queue, which runs it on
    // the overlay's thread and drops it when the overlay is gone. Without a queue nothing is
    // refreshed.
    std::shared_ptr<WindowQueue> overlay;
    std::function<void()> refreshRows;
};

// The deployment's time server and the system clock, refreshing through `overlay`.
ClockSyncJob ClockSyncJobFor(std::shared_ptr<WindowQueue> overlay,
                             std::function<void()> refreshRows);

// One exchange on the calling thread. True when a reply in the expected form arrived and the
// clock was set from it (whatever the setter answered). Gives up early, setting nothing, once
// `stopping` (when given) turns true.
bool SyncClockOnce(const ClockSyncJob& job, const std::atomic<bool>* stopping = nullptr);

// A worker's whole job: SyncClockOnce and, when the clock was set, the row refresh queued to the
// overlay.
void SyncClock(const ClockSyncJob& job, const StopSignal& stop);

// The clock synchronisation workers of one owner. Several may run at once (the overlay opened
// and closed quickly); each sets the clock on its own. The owner should outlive the overlay, as
// the main window does, since the overlay's close button starts one just before it goes.
// Destruction stops those still running; a synchronisation cut short sets nothing.
class ClockSyncWorkers {
  public:
    ClockSyncWorkers() = default;
    ~ClockSyncWorkers();
    ClockSyncWorkers(const ClockSyncWorkers&) = delete;
    ClockSyncWorkers& operator=(const ClockSyncWorkers&) = delete;

    // Runs SyncClock(job) on a worker of its own; false when the thread could not be started.
    bool Start(const ClockSyncJob& job);
    // Workers still running; those that finished are collected (here and by Start).
    std::size_t Running();

  private:
    void Collect();
    std::vector<std::unique_ptr<WorkerThread>> m_workers;
};
