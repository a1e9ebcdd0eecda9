#include "VersionCheck.h"

#include "DevServer.h"
#include "Files.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <sodium.h>

namespace {

// This test program's own version resource says 1.3.0.157.
constexpr const wchar_t* kOwnVersion = L"1.3.0.157";

// A release key made for the test, as the release tool makes one.
class ReleaseKey {
  public:
    ReleaseKey()
    {
        if (sodium_init() < 0 || crypto_sign_keypair(m_public, m_secret) != 0)
            ADD_FAILURE() << "no key pair";
    }

    std::string PublicBase64() const
    {
        char text[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES,
                                            sodium_base64_VARIANT_ORIGINAL)];
        return sodium_bin2base64(text, sizeof text, m_public, sizeof m_public,
                                 sodium_base64_VARIANT_ORIGINAL);
    }

    std::string Sign(const std::string& bytes) const
    {
        std::string signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             m_secret);
        return signature;
    }

  private:
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
};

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

TEST_F(VersionCheckTest, WithAReleaseKeyOnlyASignedVersionFileCounts)
{
    const ReleaseKey key, other;
    const std::string published = "1.3.0.158\r\n";
    struct Case {
        const char* name;
        std::string file;      // what the server publishes
        std::string signature; // its ".sig"; none when null
        bool signaturePublished;
        std::string publicKey; // the deployment's setting
        int expected;
    };
    const Case cases[] = {
        {"signed", published, key.Sign(published), true, key.PublicBase64(), 1},
        {"another key", published, other.Sign(published), true, key.PublicBase64(), 0},
        {"changed after signing", "1.3.0.159\r\n", key.Sign(published), true, key.PublicBase64(),
         0},
        {"truncated signature", published, key.Sign(published).substr(0, 63), true,
         key.PublicBase64(), 0},
        {"signature with a line end", published, key.Sign(published) + "\n", true,
         key.PublicBase64(), 0},
        {"no signature", published, "", false, key.PublicBase64(), 0},
        {"malformed key", published, key.Sign(published), true, key.PublicBase64().substr(1), 0},
        {"no key: unsigned accepted", published, "", false, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Publish(c.file));
        const std::wstring signaturePath = served / L"Version\\server_version.ini.sig";
        DeleteFileW(signaturePath.c_str());
        if (c.signaturePublished)
            ASSERT_TRUE(WriteFileBytes(signaturePath, c.signature));
        EXPECT_EQ(
            CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion, c.publicKey),
            c.expected);
        EXPECT_EQ(localVersion, kOwnVersion);
        if (c.expected == 1)
            EXPECT_EQ(serverVersion, L"1.3.0.158");
        else
            EXPECT_EQ(serverVersion, L""); // nothing of an unverified file is read
        // The signature is checked and gone; only the version file stays.
        EXPECT_FALSE(FileExists(program / L"server_version.ini.sig"));
    }
    // A missing version file is still the network error, signed or not.
    ASSERT_TRUE(DeleteFileW((served / L"Version\\server_version.ini").c_str()));
    EXPECT_EQ(CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion,
                           key.PublicBase64()),
              -1);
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
    // The release is signed with the build folder's release key.
    std::string publicKey =
        ReadFileBytes(FromUnixPath(ORVANE_RELEASE_FIXTURE "/keys/release-key.public"));
    while (!publicKey.empty() && (publicKey.back() == '\n' || publicKey.back() == '\r'))
        publicKey.pop_back();
    ASSERT_FALSE(publicKey.empty());
    EXPECT_EQ(CheckVersion(program.Path(), release.Url() + L"/Version/", serverVersion,
                           localVersion, publicKey),
              1);
    EXPECT_EQ(CheckVersion(program.Path(), release.Url() + L"/Version/", serverVersion,
                           localVersion, ReleaseKey().PublicBase64()),
              0);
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
