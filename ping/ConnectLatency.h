#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// How long the probe waits for a handshake before it calls a server unreachable; a host name's
// lookup gets the same time again.
constexpr unsigned kLatencyProbeTimeoutMs = 2000;

// The numeric addresses of a host name, best first; empty when the name is unknown. May block for
// as long as the system's resolver likes.
using HostLookup = std::function<std::vector<std::wstring>(const std::wstring& host)>;
std::vector<std::wstring> SystemHostLookup(const std::wstring& host);

// The round trip of a TCP handshake with the host and port of a server list address, in whole
// milliseconds; kUnreachableLatency when the address is not usable, the name is unknown or its
// lookup takes too long, the connection is refused or does not complete in time, or `stopping`
// turns true. A name is looked up with `lookup` on a thread of its own that the probe leaves to
// itself once `stopping` turns true, so that stopping never waits for a resolver.
int MeasureConnectLatencyWith(const HostLookup& lookup, const std::wstring& address,
                              const std::atomic<bool>& stopping);
// The same with the system's resolver.
int MeasureConnectLatency(const std::wstring& address, const std::atomic<bool>& stopping);
