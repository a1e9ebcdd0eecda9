/*
 * Turns calendar readings into a millisecond count and back, so that a clock difference carries
 * correctly over midnight, month and year ends. SetClockOrMeasureOffset either sets the clock and
 * clears the offset, or stores how far network time is from the local clock. Apply then shifts
 * later local readings by that amount.
 */
#include "ClockOffset.h"

namespace {

constexpr long long kMsPerDay = 86400000;

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, int month, int day)
{
    // Years run from March here, which puts the leap day last; January and February belong to the
    // year before.
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // March counts as month 0: 1 March gives 2 / 5 + 0 = 0, and 1 April gives 155 / 5 + 0 = 31.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

long long MillisecondsOf(const LocalTime& time)
{
    const long long days = DaysFromCivil(time.year, time.month, time.day);
    return days * kMsPerDay + ((time.hour * 60LL + time.minute) * 60 + time.second) * 1000 +
           time.milliseconds;
}

LocalTime LocalTimeOf(long long milliseconds)
{
    long long days = milliseconds / kMsPerDay;
    long long rest = milliseconds % kMsPerDay;
    // Division truncates toward zero, so times before 1970 borrow a day: -1 becomes day -1 with
    // 86399999 ms left, which is 23:59:59.999.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    // The inverse of DaysFromCivil.
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    LocalTime time;
    time.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    time.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2));
    time.hour = static_cast<int>(rest / 3600000);
    time.minute = static_cast<int>(rest / 60000 % 60);
    time.second = static_cast<int>(rest / 1000 % 60);
    time.milliseconds = static_cast<int>(rest % 1000);
    return time;
}

LocalTime NetworkClockOffset::Apply(const LocalTime& local) const
{
    // One read of the atomic, so that the test and the sum use the same value while a worker may
    // change it.
    const long long offset = m_offsetMs;
    return offset == 0 ? local : LocalTimeOf(MillisecondsOf(local) + offset);
}

NetworkClockOffset& theNetworkClockOffset()
{
    static NetworkClockOffset offset;
    return offset;
}

bool SetClockOrMeasureOffset(const LocalTime& network,
                             const std::function<bool(const LocalTime&)>& set,
                             const LocalClock& read, NetworkClockOffset& offset)
{
    if (set(network)) {
        offset.Clear();
        return true;
    }
    offset.Measure(network, read());
    return false;
}
