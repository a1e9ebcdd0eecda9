/*
 * Checks the stamp put before a log record: the date and time in brackets, then a tab.
 */
#include "LogFormat.h"

#include <gtest/gtest.h>

TEST(FormatTimestampPrefix, PadsAllButTheYear)
{
    // Month 9 becomes "09", while the year 999 keeps its three digits.
    const struct {
        LocalTime time;
        const wchar_t* expected;
    } cases[] = {
        {{2013, 9, 5, 21, 7, 3}, L"[2013-09-05 21:07:03]\t"},
        {{2026, 12, 31, 23, 59, 59}, L"[2026-12-31 23:59:59]\t"},
        {{2000, 1, 1, 0, 0, 0}, L"[2000-01-01 00:00:00]\t"},
        {{999, 10, 11, 12, 13, 14}, L"[999-10-11 12:13:14]\t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimestampPrefix(c.time), c.expected);
}
