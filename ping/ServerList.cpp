/*
 * Parses the list file and holds the shared entries behind one lock. Names lead to addresses and
 * addresses to latencies by exact comparison, so an address must be passed back just as the list
 * gave it. Each method locks for itself alone, so the list may change between two calls.
 */
#include "ServerList.h"

ServerList theServerList;

bool operator==(const ServerEntry& a, const ServerEntry& b)
{
    return a.name == b.name && a.address == b.address && a.latency == b.latency;
}

std::vector<ServerEntry>
ParseServerList(std::string_view fileText,
                const std::function<std::wstring(const std::string&)>& toWide)
{
    std::vector<ServerEntry> entries;
    while (!fileText.empty()) {
        const size_t end = fileText.find('\n');
        // Without a final line feed `end` is npos and the rest is taken as the line; the removal
        // below must test for that, as npos + 1 wraps to 0 and the loop would never end.
        std::string_view line = fileText.substr(0, end);
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first tab splits: "A<TAB>B<TAB>C" gives name "A" and address "B<TAB>C".
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        entries.push_back(ServerEntry{toWide(std::string(line.substr(0, tab))),
                                      toWide(std::string(line.substr(tab + 1))),
                                      kUnmeasuredLatency});
    }
    return entries;
}

void ServerList::Replace(std::vector<ServerEntry> entries)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries = std::move(entries);
}

std::vector<ServerEntry> ServerList::Entries() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The copy is made while the lock is held, so callers can walk it during a Replace.
    return m_entries;
}

std::wstring ServerList::AddressOf(const std::wstring& name) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const ServerEntry& entry : m_entries)
        if (entry.name == name)
            return entry.address;
    return std::wstring();
}

std::optional<int> ServerList::LatencyOf(const std::wstring& address) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const ServerEntry& entry : m_entries)
        if (entry.address == address)
            return entry.latency;
    return std::nullopt;
}

void ServerList::SetLatency(const std::wstring& address, int milliseconds)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Goes on past the first match to reach duplicates; an address that Replace has since removed
    // matches nothing and its result is dropped.
    for (ServerEntry& entry : m_entries)
        if (entry.address == address)
            entry.latency = milliseconds;
}
