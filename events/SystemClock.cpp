/*
 * Converts between LocalTime and the Windows SYSTEMTIME to read and set the PC's local clock.
 */
#include "SystemClock.h"

#include <windows.h>

LocalTime ReadSystemLocalTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalTime{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                     now.wMinute, now.wSecond, now.wMilliseconds};
}

bool SetSystemLocalTime(const LocalTime& time)
{
    // Must precede the casts: WORD is 16 bits unsigned, so a negative field would wrap.
    if (!IsValidLocalTime(time))
        return false;
    // Zeroing covers wDayOfWeek, which SetLocalTime ignores.
    SYSTEMTIME value = {};
    value.wYear = static_cast<WORD>(time.year);
    value.wMonth = static_cast<WORD>(time.month);
    value.wDay = static_cast<WORD>(time.day);
    value.wHour = static_cast<WORD>(time.hour);
    value.wMinute = static_cast<WORD>(time.minute);
    value.wSecond = static_cast<WORD>(time.second);
    value.wMilliseconds = static_cast<WORD>(time.milliseconds);
    return SetLocalTime(&value) != FALSE;
}
