#include "Files.h"
#include "LoadServerList.h"
#include "ScopedTestLog.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadServerList, ReadsAGbkFileWithWindowsLineEnds)
{
    TempFolder folder;
    ScopedTestLog log;
    // 电信一区 and 网通二区 in GBK, the code page of the file functions here.
    ASSERT_TRUE(WriteFileBytes(folder / L"TV.temp",
                               "\xB5\xE7\xD0\xC5\xD2\xBB\xC7\xF8\t10.0.0.1:6112\r\n"
                               "\xCD\xF8\xCD\xA8\xB6\xFE\xC7\xF8\t10.0.0.2:6112\r\n"));
    EXPECT_EQ(LoadServerList(folder / L"TV.temp"),
              (std::vector<ServerEntry>{{L"电信一区", L"10.0.0.1:6112", kUnmeasuredLatency},
                                        {L"网通二区", L"10.0.0.2:6112", kUnmeasuredLatency}}));
    EXPECT_EQ(log.Text(), "");
}

TEST(LoadServerList, AMissingFileIsLoggedAndGivesNoEntries)
{
    TempFolder folder;
    ScopedTestLog log;
    EXPECT_TRUE(LoadServerList(folder / L"TV.temp").empty());
    const std::string text = log.Text();
    EXPECT_NE(text.find("]\top pset fail\r\n"), std::string::npos) << text;
}

} // namespace
