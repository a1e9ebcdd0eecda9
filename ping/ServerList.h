#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Latency values: what the list file gives before any measurement, and an unreachable server.
constexpr int kUnmeasuredLatency = 999;
constexpr int kUnreachableLatency = -1;

struct ServerEntry {
    std::wstring name;
    std::wstring address;             // as written in the file
    int latency = kUnmeasuredLatency; // milliseconds
};

bool operator==(const ServerEntry& a, const ServerEntry& b);

// The entries of a server list file: one "name<TAB>address" per line (further tabs belong to the
// address), CR LF or LF line ends, lines without a tab skipped. `toWide` converts a line from the
// code page the file was written in.
std::vector<ServerEntry>
ParseServerList(std::string_view fileText,
                const std::function<std::wstring(const std::string&)>& toWide);

// The process-wide list of game servers. Start-up replaces it as a whole; the latency measurer
// writes latencies into it while the main window and the ping window read it, so every access
// takes the lock and readers get copies.
class ServerList {
  public:
    void Replace(std::vector<ServerEntry> entries);
    std::vector<ServerEntry> Entries() const;

    // Address of the first entry with exactly this name; empty when none has it.
    std::wstring AddressOf(const std::wstring& name) const;
    // Latency of the first entry with exactly this address; empty when none has it.
    std::optional<int> LatencyOf(const std::wstring& address) const;
    // Writes the latency into every entry with this address.
    void SetLatency(const std::wstring& address, int milliseconds);

  private:
    mutable std::mutex m_lock;
    std::vector<ServerEntry> m_entries;
};

extern ServerList theServerList;
