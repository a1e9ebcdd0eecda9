#pragma once

#include <string>

struct LocalTime {
    int year, month, day, hour, minute, second;
};

// "[2013-09-05 21:07:03]\t": year unpadded, the other fields two digits.
std::wstring FormatTimestampPrefix(const LocalTime& t);
