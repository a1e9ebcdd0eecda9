#include "PingDisplay.h"
#include "ServerList.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

TEST(PingLabelTest, TextAndColourFollowTheLatency)
{
    const struct {
        int latency;
        const wchar_t* text;
        std::uint32_t colour;
    } cases[] = {
        {0, L"Ping:0 ms", kPingGoodColour},
        {42, L"Ping:42 ms", kPingGoodColour},
        {100, L"Ping:100 ms", kPingGoodColour},
        {101, L"Ping:101 ms", kPingBadColour},
        {kUnmeasuredLatency, L"Ping:999 ms", kPingBadColour},
        {kUnreachableLatency, L"Ping:-1 ms", kPingBadColour},
        // Only the unreachable mark is bad below zero.
        {-2, L"Ping:-2 ms", kPingGoodColour},
        {INT_MAX, L"Ping:2147483647 ms", kPingBadColour},
        {INT_MIN, L"Ping:-2147483648 ms", kPingGoodColour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latency);
        const PingLabel label = PingLabelFor(c.latency);
        EXPECT_EQ(label.text, c.text);
        EXPECT_EQ(label.colour, c.colour);
    }
    EXPECT_EQ(kPingGoodColour, 0x00A304u);
    EXPECT_EQ(kPingBadColour, 0xC60000u);
}

TEST(PingReadingTest, ShowsAtOnceThenOnlyWhenMoreThanASecondHasPassed)
{
    // One worker pass after another: its clock, what the list says then, and what is shown.
    const struct {
        std::int64_t now;
        std::optional<int> latency;
        std::optional<int> shown;
    } passes[] = {
        {5, 999, 999},         // first pass, whatever the clock
        {5, 20, std::nullopt}, // same second
        {6, 20, std::nullopt}, // one second later: not yet
        {7, 20, 20},           // two seconds
        {8, 30, std::nullopt},
        {9, std::nullopt, 20}, // no entry with the address: the value stays
        {20, kUnreachableLatency, kUnreachableLatency}, // a long gap shows at once
        {21, 50, std::nullopt},
    };
    PingReading reading;
    int asked = 0;
    for (const auto& p : passes) {
        SCOPED_TRACE(p.now);
        int askedBefore = asked;
        EXPECT_EQ(reading.Pass(p.now,
                               [&] {
                                   ++asked;
                                   return p.latency;
                               }),
                  p.shown);
        // The list is read only when a value is shown.
        EXPECT_EQ(asked - askedBefore, p.shown ? 1 : 0);
    }
}

TEST(PingReadingTest, WithoutAnyEntryTheFirstValueIsZero)
{
    PingReading reading;
    EXPECT_EQ(reading.Pass(0, [] { return std::nullopt; }), 0);
    EXPECT_EQ(reading.Pass(2, [] { return std::nullopt; }), 0);
}

TEST(PingReadingTest, AnotherServerIsShownAtTheNextPass)
{
    PingReading reading;
    ASSERT_EQ(reading.Pass(10, [] { return 30; }), 30);
    EXPECT_EQ(reading.Pass(10, [] { return 40; }), std::nullopt);
    reading.Retarget();
    EXPECT_EQ(reading.Pass(10, [] { return 120; }), 120);
    // Then the usual rhythm again, counted from that pass.
    EXPECT_EQ(reading.Pass(11, [] { return 130; }), std::nullopt);
    EXPECT_EQ(reading.Pass(12, [] { return 130; }), 130);
    // A server without an entry keeps the value shown before.
    reading.Retarget();
    EXPECT_EQ(reading.Pass(12, [] { return std::nullopt; }), 130);
}
