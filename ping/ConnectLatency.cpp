#include "ConnectLatency.h"

#include "ServerAddress.h"
#include "ServerList.h"
#include "TcpConnect.h"
#include "WorkerThread.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// How often a probe waiting for a lookup looks at its stop flag.
constexpr auto kLookupSlice = std::chrono::milliseconds(20);

bool IsNumericHost(const std::wstring& host)
{
    in_addr v4;
    in6_addr v6;
    return InetPtonW(AF_INET, host.c_str(), &v4) == 1 ||
           InetPtonW(AF_INET6, host.c_str(), &v6) == 1;
}

// Shared between the probe and its lookup thread, which may outlive the probe.
struct LookupOutcome {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::vector<std::wstring> addresses;
};

// The first address of `host`, or nothing when the lookup fails, takes longer than the probe's
// time or `stopping` turns true first. A lookup given up on is abandoned, not waited for: the
// system's resolver cannot be interrupted.
std::optional<std::wstring> LookUpWithin(const HostLookup& lookup, const std::wstring& host,
                                         const std::atomic<bool>& stopping)
{
    auto outcome = std::make_shared<LookupOutcome>();
    WorkerThread resolver;
    if (!resolver.Start("host lookup", [outcome, lookup, host](StopSignal&) {
            std::vector<std::wstring> addresses = lookup(host);
            std::lock_guard<std::mutex> hold(outcome->lock);
            outcome->addresses = std::move(addresses);
            outcome->done = true;
            outcome->finished.notify_all();
        }))
        return std::nullopt;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kLatencyProbeTimeoutMs);
    std::unique_lock<std::mutex> hold(outcome->lock);
    while (!outcome->done) {
        if (stopping || std::chrono::steady_clock::now() >= deadline) {
            hold.unlock();
            resolver.Abandon();
            return std::nullopt;
        }
        outcome->finished.wait_for(hold, kLookupSlice);
    }
    hold.unlock();
    resolver.Join();
    if (outcome->addresses.empty())
        return std::nullopt;
    return outcome->addresses.front();
}

} // namespace

std::vector<std::wstring> SystemHostLookup(const std::wstring& host)
{
    // Its own session: an abandoned lookup may outlive the probe's.
    WinsockSession winsock;
    std::vector<std::wstring> addresses;
    if (!winsock.Started())
        return addresses;
    ADDRINFOW hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* found = nullptr;
    if (GetAddrInfoW(host.c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const ADDRINFOW* entry = found; entry; entry = entry->ai_next) {
        wchar_t text[NI_MAXHOST] = {};
        if (GetNameInfoW(entry->ai_addr, static_cast<socklen_t>(entry->ai_addrlen), text,
                         NI_MAXHOST, nullptr, 0, NI_NUMERICHOST) == 0)
            addresses.emplace_back(text);
    }
    FreeAddrInfoW(found);
    return addresses;
}

int MeasureConnectLatencyWith(const HostLookup& lookup, const std::wstring& address,
                              const std::atomic<bool>& stopping)
{
    const std::optional<ServerEndpoint> endpoint = ParseServerAddress(address);
    if (!endpoint)
        return kUnreachableLatency;
    WinsockSession winsock;
    if (!winsock.Started())
        return kUnreachableLatency;
    // The connect below only ever sees a numeric address, which needs no resolver.
    std::wstring host = endpoint->host;
    if (!IsNumericHost(host)) {
        const std::optional<std::wstring> found = LookUpWithin(lookup, host, stopping);
        if (!found || !IsNumericHost(*found))
            return kUnreachableLatency;
        host = *found;
    }
    const TcpConnection connection =
        ConnectTcp(host, endpoint->port, kLatencyProbeTimeoutMs, &stopping);
    if (!connection.socket.Valid())
        return kUnreachableLatency;
    return static_cast<int>(std::lround(connection.connectMilliseconds));
}

int MeasureConnectLatency(const std::wstring& address, const std::atomic<bool>& stopping)
{
    return MeasureConnectLatencyWith(SystemHostLookup, address, stopping);
}
