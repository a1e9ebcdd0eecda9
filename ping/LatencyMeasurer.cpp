/*
 * Keeps a server list's latencies fresh from a worker thread: each round copies the entries,
 * probes their distinct addresses one by one and writes the results back by address.
 */
#include "LatencyMeasurer.h"

#include <algorithm>

LatencyMeasurer::LatencyMeasurer(ServerList& list, LatencyProbe probe,
                                 std::chrono::milliseconds interval)
    : m_list(list), m_probe(std::move(probe)), m_interval(interval)
{
}

LatencyMeasurer::~LatencyMeasurer()
{
    Stop();
}

void LatencyMeasurer::Start()
{
    if (m_worker.Running())
        return;
    // Clears what an earlier Stop left set; otherwise Run would return before its first probe.
    m_stopping = false;
    m_worker.Start("latency measurer", [this](StopSignal& stop) { Run(stop); });
}

void LatencyMeasurer::Stop()
{
    // Raised before the worker is stopped, so that a probe in progress can already give up.
    m_stopping = true;
    m_worker.Stop();
}

void LatencyMeasurer::Run(StopSignal& stop)
{
    do {
        // The list may be replaced meanwhile; results go to whatever entries carry the address.
        std::vector<std::wstring> addresses;
        // Two entries sharing an address cost one probe; SetLatency later fills both.
        for (const ServerEntry& entry : m_list.Entries())
            if (std::find(addresses.begin(), addresses.end(), entry.address) == addresses.end())
                addresses.push_back(entry.address);
        for (const std::wstring& address : addresses) {
            if (m_stopping)
                return;
            const int latency = m_probe(address, m_stopping);
            if (m_stopping)
                return; // a cut-short probe proves nothing
            m_list.SetLatency(address, latency);
        }
    } while (!stop.WaitFor(m_interval));
}
