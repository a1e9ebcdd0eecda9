/*
 * Checks how a refresh time such as "13:10" is judged against a clock the test sets: the time
 * left, whether it is still to come, and whether it has just started. Three tables cover single
 * readings, each made on a fresh timetable. The last two tests move one timetable across midnight
 * and a month end, where the day it last remembered decides whether a countdown is updated or left
 * alone.
 */
#include "TimetableFixture.h"

#include <gtest/gtest.h>

namespace {

struct Clock {
    int hour, minute, second;
};

struct CountdownCase {
    Clock at;
    const wchar_t* refreshTime;
    bool counting;
    const wchar_t* label;
};

// TimetableFixture is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CountdownRule : public TimetableFixture,
                      public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownRule, ShowsTheTimeLeftOneSecondShort)
{
    const CountdownCase& c = GetParam();
    At(c.at.hour, c.at.minute, c.at.second);
    // A starting text with padded digits, which the countdown does not produce, so a label left
    // untouched can be told from a rewritten one.
    std::wstring label = L"00:50:40";
    EXPECT_EQ(timetable.UpdateCountdown(label, c.refreshTime), c.counting);
    EXPECT_EQ(label, c.label);
}

// One second is taken off the difference: from 12:30:15 to 13:10 is 39:45, shown as 0:39:44, and
// the second before the start already shows 0:0:0. Parts are not padded with zeros. From the start
// on, the label turns to 已开始 and the result is false. "24:00" counts to the end of the current
// day, while "0:00" is its beginning and has therefore started at 0:03. A time without an hour or
// a colon returns false too, but keeps the label.
INSTANTIATE_TEST_SUITE_P(Examples, CountdownRule,
                         ::testing::Values(CountdownCase{{12, 30, 15}, L"13:10", true, L"0:39:44"},
                                           CountdownCase{{13, 9, 59}, L"13:10", true, L"0:0:0"},
                                           CountdownCase{{13, 10, 0}, L"13:10", false, L"已开始"},
                                           CountdownCase{{12, 30, 0}, L"13:00", true, L"0:29:59"},
                                           CountdownCase{{12, 59, 30}, L"13:10", true, L"0:10:29"},
                                           CountdownCase{{13, 0, 0}, L"13:10", true, L"0:9:59"},
                                           CountdownCase{{12, 30, 0}, L"12:30", false, L"已开始"},
                                           CountdownCase{{23, 40, 0}, L"24:00", true, L"0:19:59"},
                                           CountdownCase{{0, 3, 0}, L"0:00", false, L"已开始"},
                                           CountdownCase{{9, 0, 0}, L"09:05:00", true, L"0:4:59"},
                                           CountdownCase{{1, 0, 0}, L"23:59", true, L"22:58:59"},
                                           // No time: the label keeps what it showed.
                                           CountdownCase{{12, 0, 0}, L"", false, L"00:50:40"},
                                           CountdownCase{{12, 0, 0}, L"1300", false, L"00:50:40"},
                                           CountdownCase{{12, 0, 0}, L":30", false, L"00:50:40"}));

struct UpcomingCase {
    Clock at;
    const wchar_t* refreshTime;
    bool upcoming;
};

class UpcomingRule : public TimetableFixture, public ::testing::WithParamInterface<UpcomingCase> {};

TEST_P(UpcomingRule, ComparesHoursAndMinutesOnly)
{
    const UpcomingCase& c = GetParam();
    At(c.at.hour, c.at.minute, c.at.second);
    EXPECT_EQ(timetable.IsUpcoming(c.refreshTime), c.upcoming);
}

// A time stops being upcoming when its own minute begins, so 12:30 is upcoming at 12:29:59 and not
// at 12:30:00. The exception is "0:00", which stays upcoming through 0:04:59. Seconds in the text,
// as in "09:05:00", are accepted, and unreadable times are not upcoming.
INSTANTIATE_TEST_SUITE_P(
    Examples, UpcomingRule,
    ::testing::Values(
        UpcomingCase{{0, 3, 0}, L"0:00", true}, UpcomingCase{{0, 4, 59}, L"0:00", true},
        UpcomingCase{{0, 5, 0}, L"0:00", false}, UpcomingCase{{12, 30, 0}, L"12:30", false},
        UpcomingCase{{12, 29, 59}, L"12:30", true}, UpcomingCase{{12, 30, 0}, L"12:31", true},
        UpcomingCase{{12, 30, 0}, L"13:00", true}, UpcomingCase{{12, 30, 0}, L"11:59", false},
        UpcomingCase{{23, 59, 59}, L"24:00", true}, UpcomingCase{{9, 4, 0}, L"9:05", true},
        UpcomingCase{{9, 4, 0}, L"09:05:00", true}, UpcomingCase{{9, 5, 0}, L"09:05", false},
        UpcomingCase{{12, 0, 0}, L"", false}, UpcomingCase{{12, 0, 0}, L"1300", false}));

struct JustStartedCase {
    Clock at;
    const wchar_t* refreshTime;
    bool justStarted;
};

class JustStartedRule : public TimetableFixture,
                        public ::testing::WithParamInterface<JustStartedCase> {};

TEST_P(JustStartedRule, LastsFiveMinutesWithinTheHour)
{
    const JustStartedCase& c = GetParam();
    At(c.at.hour, c.at.minute, c.at.second);
    EXPECT_EQ(timetable.IsJustStarted(c.refreshTime), c.justStarted);
}

// The hours must be equal and the minutes less than five apart. An event at 12:58 therefore stops
// counting as just started at 13:00:00, after two minutes, and "24:00" does not match at 0:02
// because 24 is not 0.
INSTANTIATE_TEST_SUITE_P(Examples, JustStartedRule,
                         ::testing::Values(JustStartedCase{{12, 30, 0}, L"12:30", true},
                                           JustStartedCase{{12, 34, 59}, L"12:30", true},
                                           JustStartedCase{{12, 35, 0}, L"12:30", false},
                                           JustStartedCase{{12, 29, 59}, L"12:30", false},
                                           JustStartedCase{{12, 59, 59}, L"12:58", true},
                                           JustStartedCase{{13, 0, 0}, L"12:58", false},
                                           JustStartedCase{{0, 0, 0}, L"0:00", true},
                                           JustStartedCase{{0, 2, 0}, L"24:00", false},
                                           JustStartedCase{{12, 30, 0}, L"", false},
                                           JustStartedCase{{0, 2, 0}, L"000", false}));

TEST_F(TimetableFixture, TheFirstTickAfterMidnightChangesNoLabelButMidnightRows)
{
    At(23, 59, 59, 5);
    std::wstring later = L"x", midnight = L"y", passed = L"z";
    // Counting to "24:00" in the last second of day 5 sets the scene; the day is then remembered
    // as a finished tick would do.
    EXPECT_TRUE(timetable.UpdateCountdown(later, L"24:00"));
    timetable.RememberToday(); // end of the tick

    // The clock is now on day 6 while day 5 is still remembered. In that state an ordinary row
    // returns false and keeps its text, whereas a row for midnight itself still switches to 已开始,
    // with or without seconds in its time.
    At(0, 0, 1, 6);
    later = L"0:0:0";
    EXPECT_FALSE(timetable.UpdateCountdown(later, L"13:00"));
    EXPECT_FALSE(timetable.UpdateCountdown(midnight, L"0:00"));
    EXPECT_FALSE(timetable.UpdateCountdown(passed, L"0:00:00"));
    EXPECT_EQ(later, L"0:0:0");
    EXPECT_EQ(midnight, L"已开始");
    EXPECT_EQ(passed, L"已开始");

    // Once the new day is remembered the countdown resumes: 12:59:59 remain from 0:00:01 to 13:00,
    // shown one second short.
    timetable.RememberToday(); // end of the first tick of the new day
    EXPECT_TRUE(timetable.UpdateCountdown(later, L"13:00"));
    EXPECT_EQ(later, L"12:59:58");
}

TEST_F(TimetableFixture, ANewMonthIsRememberedWithoutAPause)
{
    At(23, 59, 0, 31, 1);
    std::wstring label;
    EXPECT_TRUE(timetable.UpdateCountdown(label, L"24:00"));
    // Day and month change together here, and RememberToday is not called anywhere in this test.
    // The countdown still runs at once, unlike after a change of day within a month.
    At(0, 0, 0, 1, 2);
    EXPECT_TRUE(timetable.UpdateCountdown(label, L"1:00"));
    EXPECT_EQ(label, L"0:59:59");
    // The label is kept only if the call on 1 February stored that date. Had 31 January still been
    // remembered, this would count as another new month and the label would change.
    At(0, 0, 1, 2, 2); // same month, a later day, nothing remembered at a tick's end
    label = L"kept";
    EXPECT_FALSE(timetable.UpdateCountdown(label, L"1:00"));
    EXPECT_EQ(label, L"kept");
}

} // namespace
