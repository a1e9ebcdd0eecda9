/*
 * Checks how a user name and a password are kept in an INI file: saving, loading, forgetting and
 * the scrambled form of the password. The tests fill the file through SaveCredentials or with raw
 * bytes, then look at the bytes on disk and at what LoadCredentials makes of them. Expected bytes
 * are GBK, so the fixture skips its tests unless the ANSI code page is 936. FilePath only computes
 * a path; the folder comes into being through SaveCredentials or WriteFile.
 */
#include "Credentials.h"
#include "Files.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class Credentials : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (GetACP() != 936)
            GTEST_SKIP() << "the test harness runs Wine with the Chinese code page";
    }

    std::wstring FilePath() const { return m_temp / L"marrowuserlogin\\logininfo.ini"; }
    // The result of CreateDirectoryW is left aside because the folder already exists from the
    // second call on, as in the loop over stored texts; only the write itself has to succeed.
    void WriteFile(const std::string& content) const
    {
        CreateDirectoryW((m_temp / L"marrowuserlogin").c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(FilePath(), content));
    }

    TempFolder m_temp;
};

TEST_F(Credentials, SaveCreatesTheFolderAndWritesAnsiText)
{
    // 玩家一号 / 密码abc; the built-in key scrambles the latter's GBK bytes to 9992B4262248E3E0.
    ASSERT_TRUE(SaveCredentials(FilePath(), L"玩家一号", L"密码abc"));
    const std::string content = ReadFileBytes(FilePath());
    EXPECT_NE(content.find("[LOGIN]"), std::string::npos) << content;
    EXPECT_NE(content.find("Username=\xCD\xE6\xBC\xD2\xD2\xBB\xBA\xC5"), std::string::npos)
        << content;
    EXPECT_NE(content.find("EncryptPwd=9992B4262248E3E0"), std::string::npos) << content;

    const auto loaded = LoadCredentials(FilePath());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->userName, L"玩家一号");
    EXPECT_EQ(loaded->password, L"密码abc");
}

TEST_F(Credentials, SaveStartsTheFileAnew)
{
    // Holds a foreign section and a foreign key inside [LOGIN]: a save that merely set its own
    // keys would leave both behind.
    WriteFile("[OTHER]\r\nKeep=1\r\n[LOGIN]\r\nUsername=old\r\nExtra=x\r\n");
    ASSERT_TRUE(SaveCredentials(FilePath(), L"new", L"pw"));
    const std::string content = ReadFileBytes(FilePath());
    EXPECT_EQ(content.find("OTHER"), std::string::npos) << content;
    EXPECT_EQ(content.find("Extra"), std::string::npos) << content;
    EXPECT_EQ(LoadCredentials(FilePath())->userName, L"new");
}

TEST_F(Credentials, StoresSixteenHexDigitsPerBlock)
{
    // A text that fills a block exactly needs another one: 7 bytes give one block of 16 digits, 8
    // bytes give two.
    EXPECT_EQ(ScramblePassword(L"1234567").size(), 16u);
    EXPECT_EQ(ScramblePassword(L"12345678").size(), 32u);
    EXPECT_EQ(ScramblePassword(L"密码").size(), 16u); // four GBK bytes
    EXPECT_EQ(UnscramblePassword(ScramblePassword(L"12345678")), L"12345678");
}

TEST_F(Credentials, AStoredTextThatDoesNotDecodeLoadsAnEmptyPassword)
{
    // The first two are the text from the save test in lower case and without its last digit, so
    // digits count only in upper case and in full blocks.
    for (const char* stored : {"9992b4262248e3e0", "9992B4262248E3E", ""}) {
        WriteFile(std::string("[LOGIN]\r\nUsername=me\r\nEncryptPwd=") + stored + "\r\n");
        const auto loaded = LoadCredentials(FilePath());
        ASSERT_TRUE(loaded) << stored;
        EXPECT_EQ(loaded->userName, L"me") << stored;
        EXPECT_EQ(loaded->password, L"") << stored;
    }
}

TEST_F(Credentials, MissingFileOrKeysLoadNothingOrEmptyText)
{
    EXPECT_FALSE(LoadCredentials(FilePath()));
    WriteFile("[LOGIN]\r\n");
    const auto loaded = LoadCredentials(FilePath());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->userName, L"");
    EXPECT_EQ(loaded->password, L"");
}

TEST_F(Credentials, ForgetRemovesTheFile)
{
    ASSERT_TRUE(SaveCredentials(FilePath(), L"me", L"pw"));
    ForgetCredentials(FilePath());
    EXPECT_FALSE(FileExists(FilePath()));
    EXPECT_FALSE(LoadCredentials(FilePath()));
    ForgetCredentials(FilePath()); // nothing to remove is fine
}

TEST(CredentialsFilePath, LiesInTheUsersDataFolder)
{
    const std::wstring path = CredentialsFilePath();
    const std::wstring tail = L"\\marrowuserlogin\\logininfo.ini";
    // Must hold before the next line: with a shorter path the unsigned subtraction would wrap and
    // substr would throw.
    ASSERT_GT(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
}

} // namespace
