#include "VersionText.h"

#include <gtest/gtest.h>

namespace {

TEST(CompareVersions, OrdersVersionTextsPartByPart)
{
    struct Case {
        const char* server;
        const char* local;
        int expected;
    } cases[] = {
        {"1.3.0.159", "1.3.0.158", 1}, // the fourth part decides when three are equal
        {"1.3.0.158", "1.3.0.158", 0},
        {"1.2.9.999", "1.3.0.1", -1},
        {"1.4", "1.3.0.158", 1},
        {"1.2", "1.2.0.1", 1},       // a short version repeats its last part: 2 against 0
        {"1.3", "1.3.3.3", 0},       // ... and so equals a version of repeated parts
        {"2.0.0.0", "10.0.0.0", -1}, // numbers, not text order
        {"01.003.0.158", "1.3.0.158", 0},
        {"1.3.0.159abc", "1.3.0.158", 1}, // decimal prefixes
        {"", "1.3.0.158", -1},            // an unreadable server version counts as zeros
        {"1.3.0.158", "", 1},             // and so does an unreadable local one
        {"", "", 0},
        {"abc", "0.0.0.0", 0},
        {"1..0.1", "1.0.0.1", 0},        // an empty part is 0
        {"1.3.0.158.9", "1.3.0.158", 0}, // what follows the fourth part counts by its prefix
        {"1.3.0.99999999999999999999999", "1.3.0.1", 1}, // saturates, no overflow
        {"-1.0.0.0", "0.0.0.0", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(c.server, c.local), c.expected)
            << c.server << " against " << c.local;
        EXPECT_EQ(CompareVersions(c.local, c.server), -c.expected)
            << c.local << " against " << c.server;
    }
}

TEST(LastNonEmptyLine, TakesTheLastLineThatHoldsSomething)
{
    struct Case {
        const char* content;
        const char* expected;
    } cases[] = {
        {"1.3.0.159", "1.3.0.159"},
        {"1.3.0.159\r\n", "1.3.0.159"},
        {"1.3.0.158\r\n1.3.0.159\r\n\r\n", "1.3.0.159"},
        {"1.3.0.158\n1.3.0.159\n\n\n", "1.3.0.159"},
        {"", ""},
        {"\r\n\n\r\n", ""},
        {"1.3\n \n", " "}, // a blank line is not empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastNonEmptyLine(c.content), c.expected) << testing::PrintToString(c.content);
}

TEST(UpdatePrompt, ShowsBothVersionsCutAtTheirLastDot)
{
    EXPECT_EQ(CutAtLastDot(L"1.3.0.158"), L"1.3.0");
    EXPECT_EQ(CutAtLastDot(L"1.4"), L"1");
    EXPECT_EQ(CutAtLastDot(L"2"), L"2");
    EXPECT_EQ(CutAtLastDot(L""), L"");
    EXPECT_EQ(UpdatePromptText(CutAtLastDot(L"1.4"), CutAtLastDot(L"1.3.0.158")),
              L"         服务器版本: 1\n\n          你的版本: 1.3.0");
}

} // namespace
