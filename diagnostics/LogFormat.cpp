/*
 * Renders a LocalTime as a bracketed stamp plus a tab, taking the fields as given without checking
 * their ranges.
 */
#include "LogFormat.h"

#include <cwchar>

std::wstring FormatTimestampPrefix(const LocalTime& t)
{
    wchar_t text[260];
    std::swprintf(text, 260, L"[%d-%02d-%02d %02d:%02d:%02d]\t", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}
