#pragma once

#include "ServerList.h"
#include "WorkerThread.h"

#include <atomic>
#include <chrono>
#include <functional>

// Measures one server: milliseconds, or kUnreachableLatency. It should give up soon after
// `stopping` turns true.
using LatencyProbe =
    std::function<int(const std::wstring& address, const std::atomic<bool>& stopping)>;

// A background thread that measures every distinct address of a server list in turn and writes
// each result into the list's entries, then rests for `interval` and starts over. The thread ends
// when the measurer is stopped or destroyed.
class LatencyMeasurer {
  public:
    LatencyMeasurer(ServerList& list, LatencyProbe probe, std::chrono::milliseconds interval);
    ~LatencyMeasurer();
    LatencyMeasurer(const LatencyMeasurer&) = delete;
    LatencyMeasurer& operator=(const LatencyMeasurer&) = delete;

    void Start();
    // Ends the thread: it finishes at most the probe in progress, which sees `stopping`.
    void Stop();

  private:
    void Run(StopSignal& stop);

    ServerList& m_list;
    LatencyProbe m_probe;
    std::chrono::milliseconds m_interval;

    std::atomic<bool> m_stopping{false}; // what the probe sees of the stop
    WorkerThread m_worker;
};
