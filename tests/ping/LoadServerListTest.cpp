/*
 * Checks how a fetched server list becomes entries, and that a failed fetch gives an empty list
 * and a log line.
 */
#include "LoadServerList.h"
#include "ScopedTestLog.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadServerList, ReadsAGbkFileWithWindowsLineEnds)
{
    ScopedTestLog log;
    // 电信一区 and 网通二区 in GBK, the code page of the file functions here.
    const FetchedFile list{FetchResult::Fetched,
                           "\xB5\xE7\xD0\xC5\xD2\xBB\xC7\xF8\t10.0.0.1:6112\r\n"
                           "\xCD\xF8\xCD\xA8\xB6\xFE\xC7\xF8\t10.0.0.2:6112\r\n"};
    // The tab separates name from address, the line ends belong to neither, and each entry starts
    // unmeasured.
    EXPECT_EQ(ServerListOf(list),
              (std::vector<ServerEntry>{{L"电信一区", L"10.0.0.1:6112", kUnmeasuredLatency},
                                        {L"网通二区", L"10.0.0.2:6112", kUnmeasuredLatency}}));
    EXPECT_EQ(log.Text(), "");
}

TEST(LoadServerList, AFailedFetchIsLoggedAndGivesNoEntries)
{
    ScopedTestLog log;
    for (const FetchResult result : {FetchResult::Failed, FetchResult::TooLarge})
        EXPECT_TRUE(ServerListOf(FetchedFile{result, ""}).empty());
    const std::string text = log.Text();
    // The search starts at the bracket that closes the line's prefix, so the text before it does
    // not matter.
    EXPECT_NE(text.find("]\top pset fail\r\n"), std::string::npos) << text;
}

} // namespace
