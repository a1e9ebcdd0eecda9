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
    if (m_thread.joinable())
        return;
    m_stopping = false;
    m_thread = std::thread([this] { Run(); });
}

void LatencyMeasurer::Stop()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void LatencyMeasurer::Run()
{
    do {
        // The list may be replaced meanwhile; results go to whatever entries carry the address.
        std::vector<std::wstring> addresses;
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
    } while (Rest());
}

bool LatencyMeasurer::Rest()
{
    std::unique_lock<std::mutex> hold(m_lock);
    return !m_wake.wait_for(hold, m_interval, [this] { return m_stopping.load(); });
}
