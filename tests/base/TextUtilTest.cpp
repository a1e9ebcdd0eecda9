/*
 * Checks text conversion between UTF-16, UTF-8 and the Chinese code page, and the helpers that
 * name and create folders. The code page tests share a fixture that skips them where their
 * expected bytes would not apply. Converted text goes either into a fixed area supplied by the
 * caller or into buffers owned by a holder, so the tests also cover what happens when the area is
 * full and how long the pointers last.
 */
#include "Files.h"
#include "TempFolder.h"
#include "TextUtil.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(WideToUtf8, EncodesChineseAndEmptyText)
{
    // The digit stands in a literal of its own because a hexadecimal escape takes in every
    // hexadecimal digit that follows it.
    EXPECT_EQ(WideToUtf8(L"\x6FC0\x6218"
                         L"2"),
              "\xE6\xBF\x80\xE6\x88\x98"
              "2");
    EXPECT_EQ(WideToUtf8(L"a&b=c"), "a&b=c");
    EXPECT_EQ(WideToUtf8(L""), "");
}

class AnsiCodePage : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The expected bytes are GBK, code page 936. A skip in `SetUp` keeps the test body from
        // running.
        if (GetACP() != 936)
            GTEST_SKIP() << "the test harness runs Wine with the Chinese code page";
    }
};

TEST_F(AnsiCodePage, Utf8ToAnsiAreaConvertsIntoTheArea)
{
    char area[kAnsiAreaSize];
    const std::string utf8 = "{\"status\":1,\"msg\":\"\xE7\x99\xBB\xE5\xBD\x95\"}"; // 登录
    // 21 ASCII bytes and two characters of two bytes each make 25; the terminator is not counted.
    ASSERT_EQ(Utf8ToAnsiArea(utf8.data(), utf8.size(), area), 25u);
    EXPECT_EQ(std::string(area), "{\"status\":1,\"msg\":\"\xB5\xC7\xC2\xBC\"}");
}

TEST_F(AnsiCodePage, Utf8ToAnsiAreaRefusesAResultThatDoesNotFitWithItsTerminator)
{
    // Each 登 is three UTF-8 bytes and two GBK bytes.
    std::string fits, tooLong;
    // 2047 characters of two bytes make 4094. One more byte gives 4095, or 4096 with the
    // terminator, and still fits; "xy" would need 4097.
    for (int i = 0; i < 2047; ++i)
        fits += "\xE7\x99\xBB";
    tooLong = fits + "x"; // 4094 + 1 bytes and the terminator still fit
    std::string over = fits + "xy";

    char area[kAnsiAreaSize];
    EXPECT_EQ(Utf8ToAnsiArea(fits.data(), fits.size(), area), 4094u);
    EXPECT_EQ(Utf8ToAnsiArea(tooLong.data(), tooLong.size(), area), 4095u);
    // The marker shows that a refused conversion leaves the area alone: converted text would have
    // put 0xB5 there.
    area[0] = 'k';
    EXPECT_EQ(Utf8ToAnsiArea(over.data(), over.size(), area), 0u);
    EXPECT_EQ(area[0], 'k'); // nothing written
}

TEST_F(AnsiCodePage, FileCodePageRoundTrip)
{
    const std::wstring text = L"C:\\\x6E38\x620F\\Gw2.exe"; // 游戏
    const std::string bytes = WideToFileCodePage(text);
    EXPECT_EQ(bytes, "C:\\\xD3\xCE\xCF\xB7\\Gw2.exe");
    EXPECT_EQ(FileCodePageToWide(bytes), text);
    EXPECT_EQ(WideToThreadAnsi(text), bytes);
}

TEST_F(AnsiCodePage, HolderKeepsEveryBufferAliveUntilItEnds)
{
    AnsiTextHolder holder;
    // This pointer is used again after a hundred further conversions. The holder must not move
    // earlier buffers as it grows: short strings kept directly in a growing vector would move and
    // leave the pointer dangling.
    const char* first = holder.ToAnsi(L"\x5BC6\x7801"); // 密码
    std::vector<const char*> more;
    for (int i = 0; i < 100; ++i)
        more.push_back(holder.ToAnsi(std::wstring(i + 1, L'x')));
    const wchar_t* back = holder.ToWide(first);
    EXPECT_STREQ(first, "\xC3\xDC\xC2\xEB");
    EXPECT_STREQ(back, L"\x5BC6\x7801");
    EXPECT_EQ(std::string(more[99]), std::string(100, 'x'));
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutableWithoutBackslash)
{
    const std::wstring folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), L'\\');
    // The test program has to be built under this name, or both checks fail.
    EXPECT_TRUE(FileExists(folder + L"\\textutil_test.exe"));
    EXPECT_EQ(ProgramPath(), folder + L"\\textutil_test.exe");
}

TEST(UserDataFolder, NamesAnExistingFolder)
{
    const std::wstring folder = UserDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(FolderExists(folder));
}

TEST(CreateFolderPath, CreatesLevelByLevel)
{
    TempFolder temp;
    EXPECT_TRUE(CreateFolderPath(temp / L"a\\b\\c"));
    EXPECT_TRUE(FolderExists(temp / L"a\\b\\c"));
    // A first level that exists already is fine, and so is a trailing backslash.
    EXPECT_TRUE(CreateFolderPath(temp / L"a\\x\\y\\"));
    EXPECT_TRUE(FolderExists(temp / L"a\\x\\y"));
}

TEST(CreateFolderPath, FailsWhenALevelIsAFile)
{
    TempFolder temp;
    // A file takes the name of the first level, so the path cannot be continued below it and the
    // call has to report failure.
    ASSERT_TRUE(WriteFileBytes(temp / L"a", "x"));
    EXPECT_FALSE(CreateFolderPath(temp / L"a\\b\\c"));
    EXPECT_FALSE(FolderExists(temp / L"a\\b"));
}
