#pragma once

// The pipe server's table of registered clients, in ascending code order, with the cursor that
// GetPendingCode walks. Holds no lock itself: the pipe takes its table lock around every call.
// Free of windows.h so that the polling rules are tested natively.

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

enum class SweepVerdict { Keep, Remove, Fail };

template <typename Entry> class ClientTable {
  public:
    using Code = std::uint32_t;

    ClientTable() : m_cursor(m_entries.begin()) {}
    ClientTable(const ClientTable&) = delete;
    ClientTable& operator=(const ClientTable&) = delete;

    // Inserts unless the code is present. Either way the next poll starts over at the lowest code.
    bool Insert(Code code, Entry entry)
    {
        m_changed = true;
        return m_entries.try_emplace(code, std::move(entry)).second;
    }

    // The entry registered under `code`, or a default-constructed Entry.
    Entry Find(Code code) const
    {
        auto found = m_entries.find(code);
        return found == m_entries.end() ? Entry() : found->second;
    }

    // The code of the first entry from the cursor onward for which `hasWaitingBytes` holds; the
    // cursor stays on it so that the same client is answered until its bytes are read. At the end
    // the cursor goes back to the start and the answer is 0 for this round.
    template <typename HasWaitingBytes> Code NextPending(HasWaitingBytes hasWaitingBytes)
    {
        if (m_changed) {
            m_cursor = m_entries.begin();
            m_changed = false;
        }
        for (; m_cursor != m_entries.end(); ++m_cursor)
            if (hasWaitingBytes(m_cursor->second))
                return m_cursor->first;
        m_cursor = m_entries.begin();
        return 0;
    }

    // Visits every entry in code order; `verdict` decides whether it stays. A Fail stops the visit
    // and the result is false.
    template <typename Verdict> bool Sweep(Verdict verdict)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            switch (verdict(it->second)) {
            case SweepVerdict::Fail:
                return false;
            case SweepVerdict::Remove:
                it = m_entries.erase(it);
                m_changed = true;
                break;
            case SweepVerdict::Keep:
                ++it;
                break;
            }
        }
        return true;
    }

    void Clear()
    {
        m_entries.clear();
        m_changed = true;
    }

    std::size_t Size() const { return m_entries.size(); }

  private:
    std::map<Code, Entry> m_entries;
    // Valid whenever m_changed is false: every erase sets m_changed before the cursor is used
    // again.
    typename std::map<Code, Entry>::iterator m_cursor;
    bool m_changed = false;
};
