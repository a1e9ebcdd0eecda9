#pragma once

#include <functional>

// A wall-clock reading of the PC's local clock, as the system's local-time call gives it.
struct LocalTime {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// Where the schedule rules read the local time; tests give a fixed or stepped clock.
using LocalClock = std::function<LocalTime()>;

bool operator==(const LocalTime& a, const LocalTime& b);
inline bool operator!=(const LocalTime& a, const LocalTime& b)
{
    return !(a == b);
}

// Days in `month` of `year` in the Gregorian calendar; 0 for a month outside 1-12.
int DaysInMonth(int year, int month);

// True when every field lies in its range (hour 0-23, a day that exists in its month, ...).
bool IsValidLocalTime(const LocalTime& time);

// `time` moved `hours` ahead (0 or more), carrying into day, month and year.
LocalTime AddHours(LocalTime time, int hours);
