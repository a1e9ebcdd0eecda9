#pragma once

#include <atomic>
#include <string>

// How long the probe waits for a handshake before it calls a server unreachable.
constexpr unsigned kLatencyProbeTimeoutMs = 2000;

// The round trip of a TCP handshake with the host and port of a server list address, in whole
// milliseconds; kUnreachableLatency when the address is not usable, the connection is refused
// or does not complete in time, or `stopping` turns true.
int MeasureConnectLatency(const std::wstring& address, const std::atomic<bool>& stopping);
