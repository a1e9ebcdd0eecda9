/*
 * Tests how the per-user configuration is created and how settings are kept in it, on real files
 * in a temporary installation folder. LocalUserInfo::Initialize has to succeed before WriteSetting
 * can store anything, because it makes the user folder. ReadSetting and ReadCheckValue then read
 * the same file, and IsCheckValueOn and CloseChoiceOf interpret the text they return.
 */
#include "CheckValue.h"
#include "Files.h"
#include "LocalUserInfo.h"
#include "SettingsStore.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// An installation folder of its own for each test, standing in for the program folder.
class SettingsStoreTest : public ::testing::Test {
  protected:
    std::wstring Install() const { return install.Path(); }
    TempFolder install;
};

TEST_F(SettingsStoreTest, TheFirstStartCreatesTheConfigurationAndTheSecondFindsIt)
{
    // Set to the opposite of the expected result, so the check fails if Initialize leaves it
    // untouched.
    bool existing = true;
    {
        LocalUserInfo info(Install());
        ASSERT_TRUE(info.Initialize(existing));
        EXPECT_FALSE(existing);
        EXPECT_EQ(info.UserFolderName(), L"default");
        EXPECT_EQ(info.ConfigFile(), install / L"user\\default\\config.ini");
    }
    EXPECT_TRUE(FolderExists(install / L"user"));
    EXPECT_TRUE(FolderExists(install / L"user\\default"));
    ASSERT_TRUE(FileExists(install / L"user\\default\\config.ini"));
    EXPECT_EQ(ReadFileBytes(install / L"user\\default\\config.ini"), "");

    // A new object on the same folder shows that the answer comes from the disk and not from the
    // first object's memory.
    LocalUserInfo second(Install());
    ASSERT_TRUE(second.Initialize(existing));
    EXPECT_TRUE(existing);
}

TEST_F(SettingsStoreTest, ALostConfigFileMakesTheNextStartAFirstOneAgain)
{
    bool existing = true;
    LocalUserInfo info(Install());
    ASSERT_TRUE(info.Initialize(existing));
    ASSERT_TRUE(DeleteFileW((install / L"user\\default\\config.ini").c_str()));
    // The same object is asked again: the folders still exist, yet the missing file alone makes it
    // report a first start and create the file anew.
    ASSERT_TRUE(info.Initialize(existing));
    EXPECT_FALSE(existing);
    EXPECT_TRUE(FileExists(install / L"user\\default\\config.ini"));
    ASSERT_TRUE(info.Initialize(existing));
    EXPECT_TRUE(existing);
}

TEST_F(SettingsStoreTest, InitializationFailsWhenTheUserFolderCannotBeMade)
{
    // A file already named "user" prevents a folder of that name from being created.
    ASSERT_TRUE(WriteFileBytes(install / L"user", "a file where the folder belongs"));
    bool existing = true;
    LocalUserInfo info(Install());
    EXPECT_FALSE(info.Initialize(existing));
    // The flag is cleared even though initialization failed.
    EXPECT_FALSE(existing);
}

TEST_F(SettingsStoreTest, WritesNeedTheUserFolderAndReadsGiveEmptyDefaults)
{
    // Mind the argument order: ReadSetting takes the key, the file and then the section, while
    // WriteSetting takes the value, the file, the section and then the key.
    EXPECT_EQ(ReadSetting(L"path", kSettingsFile, L"gamepath", Install()), L"");
    EXPECT_FALSE(WriteSetting(L"D:\\Games\\GW2", kSettingsFile, L"gamepath", L"path", Install()));
    EXPECT_FALSE(FileExists(install / kSettingsFile));

    bool existing = false;
    LocalUserInfo info(Install());
    ASSERT_TRUE(info.Initialize(existing));
    ASSERT_TRUE(WriteSetting(L"D:\\Games\\激战2", kSettingsFile, L"gamepath", L"path", Install()));
    EXPECT_EQ(ReadSetting(L"path", kSettingsFile, L"gamepath", Install()), L"D:\\Games\\激战2");
    // A key absent from an existing section and a section absent from the file both read as empty
    // text.
    EXPECT_EQ(ReadSetting(L"other", kSettingsFile, L"gamepath", Install()), L"");
    EXPECT_EQ(ReadSetting(L"path", kSettingsFile, L"PingSet", Install()), L"");
}

TEST_F(SettingsStoreTest, LongValuesAreCutAtTheirBufferSizes)
{
    bool existing = false;
    LocalUserInfo info(Install());
    ASSERT_TRUE(info.Initialize(existing));
    // Longer than both limits, so the same value comes back as 1559 characters through ReadSetting
    // and 8191 through ReadCheckValue.
    const std::wstring longValue(9000, L'7');
    ASSERT_TRUE(WriteSetting(longValue, kSettingsFile, L"PingSet", L"lastServer", Install()));
    ASSERT_TRUE(WriteSetting(longValue, kSettingsFile, L"CloseOrMin", L"isCheck", Install()));
    EXPECT_EQ(ReadSetting(L"lastServer", kSettingsFile, L"PingSet", Install()),
              longValue.substr(0, 1559));
    EXPECT_EQ(ReadCheckValue(L"CloseOrMin", L"ResInfo.ini", Install()), longValue.substr(0, 8191));
}

TEST_F(SettingsStoreTest, CheckValuesReadTheSameFileAsTheSettings)
{
    bool existing = false;
    LocalUserInfo info(Install());
    ASSERT_TRUE(info.Initialize(existing));
    // Values as a player's editor might leave them.
    ASSERT_TRUE(WriteFileBytes(install / kSettingsFile,
                               "[IsCheckGuoti]\r\nisCheck=1abc\r\n[IsCheckShiju]\r\nisCheck=01\r\n"
                               "[IsCheckQiuku]\r\nisCheck=true\r\n[CloseOrMin]\r\nisCheck=x\r\n"));
    // "1abc" and "01" count as on, while "true" and a missing section count as off. For the close
    // choice, the unknown value "x" falls back to asking.
    EXPECT_TRUE(IsCheckValueOn(ReadCheckValue(L"IsCheckGuoti", L"ResInfo.ini", Install())));
    EXPECT_TRUE(IsCheckValueOn(ReadCheckValue(L"IsCheckShiju", L"ResInfo.ini", Install())));
    EXPECT_FALSE(IsCheckValueOn(ReadCheckValue(L"IsCheckQiuku", L"ResInfo.ini", Install())));
    EXPECT_FALSE(IsCheckValueOn(ReadCheckValue(L"IsCheckRuyao", L"ResInfo.ini", Install())));
    EXPECT_EQ(CloseChoiceOf(ReadCheckValue(L"CloseOrMin", L"ResInfo.ini", Install())),
              CloseChoice::Ask);

    ASSERT_TRUE(WriteSetting(L"m", kSettingsFile, L"CloseOrMin", L"isCheck", Install()));
    EXPECT_EQ(CloseChoiceOf(ReadCheckValue(L"CloseOrMin", L"ResInfo.ini", Install())),
              CloseChoice::MinimiseToTray);
    // Writing one setting must keep the sections that were already in the file.
    EXPECT_NE(ReadFileBytes(install / kSettingsFile).find("[IsCheckGuoti]"), std::string::npos);
}

} // namespace
