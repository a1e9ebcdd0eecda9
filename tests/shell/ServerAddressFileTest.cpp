/*
 * Tests reading the server address from a scrambled file on disk down to the wide string used as
 * base URL. ReadServerAddressFileAt turns a file and a key into address text, and
 * ServerBaseFromAddressText cuts and converts that text. One input comes from the release tool,
 * others are scrambled here and written to a temporary folder.
 */
#include "ServerAddressFile.h"
#include "ServerAddressText.h"

#include "DeploySettings.h"
#include "DevServer.h"
#include "Files.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerAddressFile, AFileMadeByTheReleaseToolReadsBackExactly)
{
    const std::wstring path = FromUnixPath(ORVANE_RELEASE_FIXTURE "/server/SEWI.bin");
    ASSERT_TRUE(FileExists(path));
    const std::string text =
        ReadServerAddressFileAt(path, DefaultDeploySettings().serverAddressKey);
    EXPECT_EQ(text, ORVANE_RELEASE_FIXTURE_BASE);
    EXPECT_EQ(ServerBaseFromAddressText(text), std::wstring(L"" ORVANE_RELEASE_FIXTURE_BASE));
}

TEST(ServerAddressFile, OddFilesOnDisk)
{
    const std::string key = DefaultDeploySettings().serverAddressKey;
    const std::string base = "http://127.0.0.1:8080/";
    TempFolder folder;
    struct Case {
        const char* what;
        std::string content;
        std::string expected;
    } cases[] = {
        {"as released", ScrambleServerAddress(base, key), base},
        {"no trailing ^", ScrambleServerAddress(base, key) + "77", base},
        {"line break after the word", ScrambleServerAddress(base, key) + "\r\n1^2^3^", base},
        {"space inside the word", ScrambleServerAddress("http://", key) + " 1^2^", "http://"},
    };
    // Each pass overwrites the same file. In the second case the "77" has no closing "^", so it
    // adds no character to the address.
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(folder / L"SEWI.bin", c.content));
        EXPECT_EQ(ReadServerAddressFileAt(folder / L"SEWI.bin", key), c.expected) << c.what;
    }
    EXPECT_EQ(ReadServerAddressFileAt(folder / L"missing.bin", key), "");
}

TEST(ServerAddressFile, TheBaseEndsAtTheFirstZeroByteAndIsReadInTheAnsiCodePage)
{
    // The explicit length of 14 keeps the zero byte and "junk" in the string; built from the bare
    // literal, it would end after 9 characters and test nothing.
    EXPECT_EQ(ServerBaseFromAddressText(std::string("http://a/\0junk", 14)), L"http://a/");
    EXPECT_EQ(ServerBaseFromAddressText("http://\xB7\xFE\xCE\xF1/"), L"http://服务/"); // GBK
    EXPECT_EQ(ServerBaseFromAddressText(""), L"");
}

TEST(ServerAddressFile, WithoutAFileBesideTheProgramTheBaseIsEmpty)
{
    ASSERT_FALSE(FileExists(TestProgramFolder() + L"\\SEWI.bin"));
    EXPECT_EQ(ReadServerAddressFile(), "");
    EXPECT_EQ(theServerBase, L"");
}

} // namespace
