/*
 * Checks how text values are read: one as on or off, one as a choice of three, with unknown text
 * falling back to asking.
 */
#include "CheckValue.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckValue, IsOnOnlyWhenItReadsAsTheNumberOne)
{
    // Leading blanks, a plus sign and zeros are skipped, and text after the number is ignored.
    for (const wchar_t* on : {L"1", L" 1", L"1abc", L"01", L"+1", L"\t1 ", L"0001"})
        EXPECT_TRUE(IsCheckValueOn(on)) << on;
    // 18446744073709551617 is 2^64 + 1, which would wrap round to 1 in 64-bit arithmetic.
    for (const wchar_t* off : {L"", L"0", L"true", L"on", L"2", L"10", L"-1", L"a1", L"- 1",
                               L"18446744073709551617", L"1000000000000000000001"})
        EXPECT_FALSE(IsCheckValueOn(off)) << off;
}

TEST(CheckValue, CloseOrMinAsksUnlessItIsCOrM)
{
    EXPECT_EQ(CloseChoiceOf(L"c"), CloseChoice::Close);
    EXPECT_EQ(CloseChoiceOf(L"m"), CloseChoice::MinimiseToTray);
    for (const wchar_t* other : {L"x", L"", L"C", L"M", L"close", L"c "})
        EXPECT_EQ(CloseChoiceOf(other), CloseChoice::Ask) << other;
}

} // namespace
