#pragma once

// Where the PC's clock cannot be set (a standard account, a policy, or Wine, which always
// refuses), the overlay still follows network time: its clock reads the local time plus the
// offset that the last good reply measured. A successful set clears the offset. It lives only in
// memory.

#include "LocalTime.h"

#include <atomic>
#include <functional>

// Milliseconds from 1 January 1970 to `time`, taken as a plain calendar reading.
long long MillisecondsOf(const LocalTime& time);
// The calendar reading `milliseconds` after 1 January 1970.
LocalTime LocalTimeOf(long long milliseconds);

class NetworkClockOffset {
  public:
    // The clock was set: the local clock is network time now.
    void Clear() { m_offsetMs = 0; }
    // The clock could not be set to `network` while the local clock read `local`.
    void Measure(const LocalTime& network, const LocalTime& local)
    {
        m_offsetMs = MillisecondsOf(network) - MillisecondsOf(local);
    }
    long long OffsetMs() const { return m_offsetMs; }
    // `local` moved by the offset.
    LocalTime Apply(const LocalTime& local) const;

  private:
    std::atomic<long long> m_offsetMs{0};
};

// The companion's one offset: written by the clock synchronisation workers, read by the overlay.
NetworkClockOffset& theNetworkClockOffset();

// Sets the clock to `network` through `set`; when that is refused, measures the offset against
// `read` instead. True when the clock was set.
bool SetClockOrMeasureOffset(const LocalTime& network,
                             const std::function<bool(const LocalTime&)>& set,
                             const LocalClock& read, NetworkClockOffset& offset);
