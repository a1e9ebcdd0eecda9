/*
 * Runs a table of daytime-service replies through ChinaTimeFromDaytimeReply and compares each
 * result with the expected local time. The replies carry UTC, so a well-formed row expects that
 * time moved on by eight hours, with the caller's 250 passed through as the milliseconds, and a
 * malformed row expects nullopt. Every row is a test of its own, so one failure does not hide the
 * others.
 */
#include "DaytimeReply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct ReplyCase {
    std::string reply;
    std::optional<LocalTime> set;
};

class DaytimeReplyRule : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(DaytimeReplyRule, GivesChinaTimeOrNothing)
{
    const ReplyCase& c = GetParam();
    const std::optional<LocalTime> set = ChinaTimeFromDaytimeReply(c.reply, 250);
    // Presence is asserted first, so the dereference of c.set below happens only when both sides
    // hold a time.
    ASSERT_EQ(set.has_value(), c.set.has_value()) << c.reply;
    if (set) {
        EXPECT_EQ(*set, *c.set) << c.reply;
    }
}

// The date has to roll over with the added hours: 16-02-28 23:30 becomes 29 February 7:30, while
// 14-02-28 23:30 becomes 1 March. The last row passes its length of 24 explicitly, because a plain
// literal would end at the embedded null and test a shorter reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, DaytimeReplyRule,
    ::testing::Values(
        ReplyCase{"56721 14-03-05 17:20:05 50 0 0 585.6 UTC(NIST) * \r\n",
                  LocalTime{2014, 3, 6, 1, 20, 5, 250}},
        ReplyCase{"56721 14-03-05 02:00:00", LocalTime{2014, 3, 5, 10, 0, 0, 250}},
        // 23:30 UTC on the last day of a month, of February, of a leap February, of the year
        ReplyCase{"56777 14-04-30 23:30:00 50 0 0 0.0 UTC(NIST) *",
                  LocalTime{2014, 5, 1, 7, 30, 0, 250}},
        ReplyCase{"56716 14-02-28 23:30:00", LocalTime{2014, 3, 1, 7, 30, 0, 250}},
        ReplyCase{"57446 16-02-28 23:30:00", LocalTime{2016, 2, 29, 7, 30, 0, 250}},
        ReplyCase{"57022 14-12-31 23:30:00", LocalTime{2015, 1, 1, 7, 30, 0, 250}},
        ReplyCase{"57022 14-12-31 15:59:59", LocalTime{2014, 12, 31, 23, 59, 59, 250}},
        ReplyCase{"57022 14-12-31 16:00:00", LocalTime{2015, 1, 1, 0, 0, 0, 250}},
        ReplyCase{" 56721 14-03-05 17:20:05", LocalTime{2014, 3, 6, 1, 20, 5, 250}},
        // Not in the expected form: nothing is set.
        ReplyCase{"5672114-03-0517:20:05", std::nullopt}, ReplyCase{"", std::nullopt},
        ReplyCase{"56721 14-03-05", std::nullopt}, ReplyCase{"56721 14-03-05 ", std::nullopt},
        ReplyCase{"56721 14-03-05 17:20", std::nullopt},
        ReplyCase{"56721 14-13-05 17:20:05", std::nullopt},
        ReplyCase{"56721 14-02-30 17:20:05", std::nullopt},
        ReplyCase{"56721 14-03-05 24:00:00", std::nullopt},
        ReplyCase{"56721 1a-03-05 17:20:05", std::nullopt},
        ReplyCase{std::string("56721 14-03-05\0 17:20:05", 24), std::nullopt}));

} // namespace
