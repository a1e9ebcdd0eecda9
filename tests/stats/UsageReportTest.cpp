/*
 * Fixes the exact text of a usage report: the address format, the input of the check value, the
 * body with and without a feature, and the one accepted answer.
 */
#include "UsageReport.h"

#include <gtest/gtest.h>

namespace {

TEST(UsageReport, AdapterAddressIsSixUpperCaseHexPairs)
{
    // Only the first six of the eight bytes are used. Fewer than six, or a null pointer, gives the
    // fallback address.
    const unsigned char bytes[] = {0x00, 0x1a, 0xFF, 0x0b, 0x9c, 0x7e, 0x55, 0x66};
    EXPECT_EQ(FormatAdapterAddress(bytes, 8), "00-1A-FF-0B-9C-7E");
    EXPECT_EQ(FormatAdapterAddress(bytes, 6), "00-1A-FF-0B-9C-7E");
    EXPECT_EQ(FormatAdapterAddress(bytes, 5), "11-11-11-11-11-11");
    EXPECT_EQ(FormatAdapterAddress(nullptr, 6), "11-11-11-11-11-11");
}

TEST(UsageReport, CheckValueDigestsProductAdapterAndSharedText)
{
    std::string digested;
    const std::string check =
        ReportCheckValue("00-1A-FF-0B-9C-7E", "uEZyxI7dm6YAG5FWRo", [&](const std::string& text) {
            digested = text;
            return std::string("digest");
        });
    EXPECT_EQ(digested, "18200-1A-FF-0B-9C-7EuEZyxI7dm6YAG5FWRo");
    EXPECT_EQ(check, "digest");
}

TEST(UsageReport, TheStartCarriesNoFeatureAndEveryOtherReportDoes)
{
    EXPECT_EQ(ReportBody(kFeatureStart, "11-11-11-11-11-11", "abc"),
              "&SoftwareID=182&macAdd=11-11-11-11-11-11&chk=abc");
    EXPECT_EQ(ReportBody(kFeatureEventOverlay, "00-1A-FF-0B-9C-7E", "abc"),
              "&SoftwareID=182&FeaturesID=232&macAdd=00-1A-FF-0B-9C-7E&chk=abc");
    EXPECT_EQ(ReportBody(kFeatureRuyao, "A", "c"), "&SoftwareID=182&FeaturesID=238&macAdd=A&chk=c");
}

TEST(UsageReport, OnlyTheBareOneIsAnAcceptance)
{
    EXPECT_TRUE(IsReportAccepted("1"));
    // The comparison is exact, so a 1 with a line break or a leading blank is refused too.
    for (const char* answer : {"", "1\n", "1\r\n", " 1", "0", "11", "ok"})
        EXPECT_FALSE(IsReportAccepted(answer)) << answer;
}

} // namespace
