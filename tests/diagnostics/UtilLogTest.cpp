/*
 * Checks which levels the logging library accepts and how a Guard writes its record. Text streamed
 * into the Guard is held back until the object is destroyed, which then appends one line to
 * libLog.log beside the test program.
 */
#include "Files.h"
#include "UtilLog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

TEST(LoggingLibrary, WantsTheKnownLevelsOnly)
{
    EXPECT_TRUE(Util::Log::genericLogCheckLevel(7));
    EXPECT_TRUE(Util::Log::genericLogCheckLevel(0));
    EXPECT_FALSE(Util::Log::genericLogCheckLevel(8));
    EXPECT_FALSE(Util::Log::genericLogCheckLevel(-1));
}

TEST(LoggingLibrary, AGuardCompletesOneLineWhenItEnds)
{
    const std::wstring file = TestProgramFolder() + L"\\log\\libLog.log";
    // Records left by an earlier run would break the match over the whole file at the end.
    DeleteFileW(file.c_str());
    {
        Util::Log::Guard guard(7, "QuillUI", "QuillUIFrameWnd.cpp", 123);
        // The line break must come out as a space, so that a record stays on one line, while the
        // GBK bytes pass through unchanged.
        guard.stream() << "CMarrowUIFrameWnd::CreateDataInfo"
                       << " | "
                       << std::string("\xB4\xB4\xBD\xA8\nfailed"); // GBK text with a line break
        EXPECT_EQ(ReadFileBytes(file), ""); // nothing until the record is complete
    }
    {
        Util::Log::Guard guard(7, "QuillUI", "DataCollector.cpp", 9);
        guard.stream() << "second";
    }
    const std::string bytes = ReadFileBytes(file);
    EXPECT_TRUE(std::regex_match(
        bytes, std::regex("\\[[-0-9: ]{19}\\]\t7\tQuillUI\tQuillUIFrameWnd.cpp:123\t"
                          "CMarrowUIFrameWnd::CreateDataInfo \\| \xB4\xB4\xBD\xA8 failed\r\n"
                          "\\[[-0-9: ]{19}\\]\t7\tQuillUI\tDataCollector.cpp:9\tsecond\r\n")))
        << bytes;
}
