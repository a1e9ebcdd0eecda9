/*
 * Checks the arithmetic and texts behind the updater's progress display with fixed inputs. The bar
 * runs from 0 to 10000 for a whole pass and each file owns an equal share of it: ProgressStep
 * gives what one read adds, PositionAfterFiles where the bar stands once a number of files is
 * done. The speed, text and URL helpers are checked on their own.
 */
#include "PassProgress.h"

#include <gtest/gtest.h>

TEST(ProgressStep, StaysCorrectWhenFilesTimesTotalPasses32Bits)
{
    // A step is bytes × 10000 / (files × total), rounded down: 40960 bytes of 409600 in 3 files
    // give 333.3, so 333. A total of 0 gives step 0 instead of a division by zero.
    const struct {
        std::uint64_t bytes;
        std::uint32_t files;
        std::uint64_t total;
        std::uint32_t step;
    } cases[] = {
        {40960, 1, 40960, 10000},
        {40960, 1, 409600, 1000},
        {40960, 3, 409600, 333},
        {0, 2, 1000, 0},
        {40960, 2, 0, 0},
        // 4 × (1 GiB + 100) wraps to 400 in 32 bits, which would give a step of 1,024,000.
        {40960, 4, 1073741924ull, 0},
        {40960, 1, 300000000ull, 1},
        // A 3.5 GB file: the whole file at once still yields the whole share.
        {3500000000ull, 2, 3500000000ull, 5000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressStep(c.bytes, c.files, c.total), c.step)
            << c.bytes << " of " << c.total << " in " << c.files << " files";
}

TEST(ProgressStep, ReadsOfOneFileNeverPassItsShare)
{
    // With 7 files the 31 reads add 30 × 47 + 6 = 1416 against a share of 1428. Each read loses
    // less than 1 to rounding, so a tolerance of 40 covers the gap.
    const std::uint64_t total = 1234567;
    for (std::uint32_t files : {1u, 2u, 7u}) {
        std::uint64_t position = 0;
        for (std::uint64_t received = 0; received < total; received += 40960) {
            const std::uint64_t bytes = std::min<std::uint64_t>(40960, total - received);
            position += ProgressStep(bytes, files, total);
        }
        EXPECT_LE(position, static_cast<std::uint64_t>(PositionAfterFiles(1, files)));
        EXPECT_GE(position + 40, static_cast<std::uint64_t>(PositionAfterFiles(1, files)));
    }
}

TEST(PositionAfterFiles, EndsAtTheTopAfterTheLastFile)
{
    // The position follows from the count, not from adding up shares: three times 3333 would stop
    // at 9999.
    EXPECT_EQ(PositionAfterFiles(0, 3), 0);
    EXPECT_EQ(PositionAfterFiles(1, 3), 3333);
    EXPECT_EQ(PositionAfterFiles(2, 3), 6666);
    EXPECT_EQ(PositionAfterFiles(3, 3), 10000);
    EXPECT_EQ(PositionAfterFiles(500000, 500000), 10000);
}

TEST(SpeedKiloBytesPerSecond, TreatsAnInstantFileAsOneSecond)
{
    // Bytes per millisecond equal thousands of bytes per second: 2000000 / 500 = 4000. A time of 0
    // counts as 1000 ms.
    EXPECT_DOUBLE_EQ(SpeedKiloBytesPerSecond(5000, 0), 5.0);
    EXPECT_DOUBLE_EQ(SpeedKiloBytesPerSecond(2000000, 500), 4000.0);
    EXPECT_DOUBLE_EQ(SpeedKiloBytesPerSecond(6000000000ull, 2000), 3000000.0);
}

TEST(PassTexts, MatchTheDialogsFormats)
{
    EXPECT_EQ(SizeProgressText(12340, 100000), L"12.34K(当前大小)/100.00K(总大小)");
    EXPECT_EQ(SizeProgressText(0, 1), L"0.00K(当前大小)/0.00K(总大小)");
    EXPECT_EQ(SizeProgressText(5000000000ull, 5000000000ull),
              L"5000000.00K(当前大小)/5000000.00K(总大小)");
    EXPECT_EQ(SizeDoneText(1500, 1500), L"1.50K(当前大小)/1.50K(总大小) \r\n");
    EXPECT_EQ(SpeedText(4000.0), L"4000.0k/s(下载速度)");
    EXPECT_EQ(SpeedText(0.25), L"0.2k/s(下载速度)");
    EXPECT_EQ(CounterText(2, 17), L"2个(当前已下载文件个数)/17个(总文件个数)");
}

TEST(ReleaseFileUrl, UsesSlashesBetweenFolders)
{
    EXPECT_EQ(ReleaseFileUrl(L"http://127.0.0.1:8080/Tavrin/GW2/Update/", L"skin\\ui\\a.png"),
              L"http://127.0.0.1:8080/Tavrin/GW2/Update/skin/ui/a.png");
    EXPECT_EQ(ReleaseFileUrl(L"http://h/Update/", L"Updater.exe"), L"http://h/Update/Updater.exe");
}

// A literal "%20" in a name becomes "%2520", which decodes back to "%20" and not to a blank.
TEST(ReleaseFileUrl, NamesAreNotUrlText)
{
    // "%" would start an escape and "#" a fragment; other characters are escaped by the request.
    EXPECT_EQ(ReleaseFileUrl(L"http://h/Update/", L"data\\100%20 #1 激战.txt"),
              L"http://h/Update/data/100%2520 %231 激战.txt");
}
