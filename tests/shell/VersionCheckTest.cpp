#include "VersionCheck.h"

#include "DevServer.h"
#include "Files.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// This test program's own version resource says 1.3.0.157.
constexpr const wchar_t* kOwnVersion = L"1.3.0.157";

class VersionCheckTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectoryW((served / L"Version").c_str(), nullptr));
        ASSERT_TRUE(server.Started()) << server.Error();
    }

    bool Publish(const std::string& content)
    {
        return WriteFileBytes(served / L"Version\\server_version.ini", content);
    }

    std::wstring VersionFolder() const { return server.Url() + L"/Version/"; }

    TempFolder served;
    TempFolder program;
    DevServer server{served.Path()};
    std::wstring serverVersion = L"unset";
    std::wstring localVersion = L"unset";
};

TEST_F(VersionCheckTest, ComparesThePublishedVersionWithTheRunningProgramsOwn)
{
    struct Case {
        const char* published;
        int expected;
        const wchar_t* serverVersion;
    } cases[] = {
        {"1.3.0.158\r\n", 1, L"1.3.0.158"},
        {"1.3.0.157", 0, L"1.3.0.157"},
        {"1.2.9.999\r\n", 0, L"1.2.9.999"},
        {"1.4\r\n", 1, L"1.4"},
        {"1.3.0.156\r\n1.3.0.158\r\n\r\n", 1, L"1.3.0.158"}, // the last non-empty line
        {"\r\n", 0, L""},                                    // nothing usable: no update
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.published));
        ASSERT_TRUE(Publish(c.published));
        EXPECT_EQ(CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion),
                  c.expected);
        EXPECT_EQ(serverVersion, c.serverVersion);
        EXPECT_EQ(localVersion, kOwnVersion);
        // The downloaded file stays in the program folder.
        EXPECT_EQ(ReadFileBytes(program / L"server_version.ini"), c.published);
    }
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].target, "/Version/server_version.ini");
}

TEST_F(VersionCheckTest, AProgramFolderWithATrailingBackslashWorksAlike)
{
    ASSERT_TRUE(Publish("1.3.0.158\r\n"));
    EXPECT_EQ(CheckVersion(program.Path() + L"\\", VersionFolder(), serverVersion, localVersion),
              1);
    EXPECT_TRUE(FileExists(program / L"server_version.ini"));
}

TEST_F(VersionCheckTest, AVersionFileThatCannotBeDownloadedIsMinusOne)
{
    EXPECT_EQ(CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion),
              -1); // 404
    EXPECT_EQ(CheckVersion(program.Path(), L"Version/", serverVersion, localVersion),
              -1); // no base
    ASSERT_TRUE(Publish(""));
    EXPECT_EQ(CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion),
              -1); // 0 bytes
    ASSERT_TRUE(Publish("1.3.0.158\r\n"));
    server.Stop();
    EXPECT_EQ(CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion), -1);
    EXPECT_EQ(serverVersion, L"");
    EXPECT_FALSE(FileExists(program / L"server_version.ini"));
}

TEST_F(VersionCheckTest, AgainstAReleaseMadeByTheReleaseTool)
{
    DevServer release(FromUnixPath(ORVANE_RELEASE_FIXTURE "/server"));
    ASSERT_TRUE(release.Started()) << release.Error();
    const std::wstring built = ReadFileVersionText(TestProgramFolder() + L"\\Orvane.exe");
    ASSERT_FALSE(built.empty());
    // The release publishes the built companion's version, which is newer than this program's.
    EXPECT_EQ(
        CheckVersion(program.Path(), release.Url() + L"/Version/", serverVersion, localVersion), 1);
    EXPECT_EQ(serverVersion, built);
}

TEST(ReadFileVersionText, ReadsTheFileVersionStringOfTheFirstTranslation)
{
    EXPECT_EQ(ReadFileVersionText(TestProgramFolder() + L"\\Orvane.exe"), L"1.3.0.158");
    EXPECT_EQ(ReadLocalVersion(), kOwnVersion);

    TempFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder / L"plain.exe", "MZ not really a program"));
    EXPECT_EQ(ReadFileVersionText(folder / L"plain.exe"), L"");
    EXPECT_EQ(ReadFileVersionText(folder / L"missing.exe"), L"");
}

TEST(ReadServerVersion, ConvertsFromTheAnsiCodePage)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder / L"v.ini",
                               "1.3.0.158\r\n\xB0\xE6\xB1\xBE 2\r\n\r\n")); // "版本 2" in GBK
    EXPECT_EQ(ReadServerVersion(folder / L"v.ini"), L"版本 2");
    EXPECT_EQ(ReadServerVersion(folder / L"missing.ini"), L"");
}

} // namespace
