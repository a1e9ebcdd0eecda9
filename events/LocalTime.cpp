/*
 * Gregorian calendar checks and hour arithmetic on plain fields, without time zones; validation
 * and the carry in AddHours both take month lengths from DaysInMonth.
 */
#include "LocalTime.h"

bool operator==(const LocalTime& a, const LocalTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.milliseconds == b.milliseconds;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // 2000 is a leap year, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsValidLocalTime(const LocalTime& time)
{
    // The year limits are those of the Windows SYSTEMTIME structure.
    return time.year >= 1601 && time.year <= 30827 && time.month >= 1 && time.month <= 12 &&
           time.day >= 1 && time.day <= DaysInMonth(time.year, time.month) && time.hour >= 0 &&
           time.hour <= 23 && time.minute >= 0 && time.minute <= 59 && time.second >= 0 &&
           time.second <= 59 && time.milliseconds >= 0 && time.milliseconds <= 999;
}

LocalTime AddHours(LocalTime time, int hours)
{
    time.hour += hours;
    // Expects a valid date. 2014-12-31 20:00 plus 8 gives hour 28, then 4, and the day carries
    // through to 2015-01-01.
    while (time.hour >= 24) {
        time.hour -= 24;
        if (++time.day > DaysInMonth(time.year, time.month)) {
            time.day = 1;
            if (++time.month > 12) {
                time.month = 1;
                ++time.year;
            }
        }
    }
    return time;
}
