/*
 * Tests the update check against a local web server that serves one temporary folder, while a
 * second one stands in for the program's folder. CheckVersion downloads the version file, verifies
 * its signature if a public key is given, and compares its last non-empty line with this program's
 * own version. It returns 1 for a newer release, 0 for no update or a refused file, and -1 if the
 * version file could not be fetched. Further tests cover StartupFetches, which gathers the
 * start-up files, and the helpers that read version texts.
 */
#include "VersionCheck.h"

#include "DevServer.h"
#include "Files.h"
#include "SignatureCheck.h"
#include "StartupFetches.h"
#include "TempFolder.h"
#include "TestReleaseKey.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// This test program's own version resource says 1.3.0.157.
constexpr const wchar_t* kOwnVersion = L"1.3.0.157";

// The signature of a version file of release `version` on `channel`.
std::string SignVersionFile(const TestReleaseKey& key, const std::string& bytes,
                            const std::string& version, const std::string& channel = "stable")
{
    // The signed message covers the kind of file, channel, version and content together, so a
    // signature made for one combination does not fit another.
    return key.Sign(ReleaseSignedMessage(kVersionFileKind, channel, version, bytes));
}

class VersionCheckTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The server publishes from this subfolder, and Publish needs it to exist before it can
        // write the file.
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
    // Must stay declared after served, whose path it takes when it is constructed.
    DevServer server{served.Path()};
    // Starting from "unset" shows whether a call really writes its outputs, including when it
    // fails.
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
        // The empty key turns signature checking off, so this table is about the comparison alone.
        EXPECT_EQ(CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion, "",
                               "stable"),
                  c.expected);
        EXPECT_EQ(serverVersion, c.serverVersion);
        EXPECT_EQ(localVersion, kOwnVersion);
        // The downloaded file stays in the program folder.
        EXPECT_EQ(ReadFileBytes(program / L"server_version.ini"), c.published);
    }
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // The first request shows the path: the file name is appended directly to the folder address,
    // which therefore has to end in a slash.
    EXPECT_EQ(requests[0].target, "/Version/server_version.ini");
}

TEST_F(VersionCheckTest, AProgramFolderWithATrailingBackslashWorksAlike)
{
    ASSERT_TRUE(Publish("1.3.0.158\r\n"));
    EXPECT_EQ(CheckVersion(program.Path() + L"\\", VersionFolder(), serverVersion, localVersion, "",
                           "stable"),
              1);
    EXPECT_TRUE(FileExists(program / L"server_version.ini"));
}

TEST_F(VersionCheckTest, AVersionFileThatCannotBeDownloadedIsMinusOne)
{
    EXPECT_EQ(
        CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion, "", "stable"),
        -1); // 404
    // Without a server base the address is just a relative path, which counts as a failed
    // download.
    EXPECT_EQ(CheckVersion(program.Path(), L"Version/", serverVersion, localVersion, "", "stable"),
              -1); // no base
    // A file of 0 bytes is treated as not downloaded and gives -1, whereas one holding just a line
    // break is a valid download without a version and gives 0.
    ASSERT_TRUE(Publish(""));
    EXPECT_EQ(
        CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion, "", "stable"),
        -1); // 0 bytes
    // A good file is published before the server stops, so the failure can come from the lost
    // connection alone.
    ASSERT_TRUE(Publish("1.3.0.158\r\n"));
    server.Stop();
    EXPECT_EQ(
        CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion, "", "stable"),
        -1);
    // After these failures the server version is empty instead of "unset", and no file is left in
    // the program folder.
    EXPECT_EQ(serverVersion, L"");
    EXPECT_FALSE(FileExists(program / L"server_version.ini"));
}

TEST_F(VersionCheckTest, WithAReleaseKeyOnlyAVersionFileSignedForItsReleaseCounts)
{
    const TestReleaseKey key, other;
    const std::string published = "1.3.0.158\r\n";
    const std::string version = "1.3.0.158";
    // Beyond the limit, however well signed.
    const std::string huge = std::string(64 * 1024, '\n') + published;
    struct Case {
        const char* name;
        std::string file;      // what the server publishes
        std::string signature; // its ".sig"; none when null
        bool signaturePublished;
        std::string publicKey; // the deployment's setting
        int expected;
    };
    // Most rows change one thing about the accepted first row, so a result of 0 points to that one
    // check. The signature must match byte for byte: even an added line end spoils it. The last
    // two rows show that without a key a missing signature is fine, but the size limit still
    // applies.
    const Case cases[] = {
        {"signed", published, SignVersionFile(key, published, version), true, key.PublicBase64(),
         1},
        {"another key", published, SignVersionFile(other, published, version), true,
         key.PublicBase64(), 0},
        {"changed after signing", "1.3.0.159\r\n", SignVersionFile(key, published, version), true,
         key.PublicBase64(), 0},
        {"signed as another version", published, SignVersionFile(key, published, "1.3.0.159"), true,
         key.PublicBase64(), 0},
        {"signed for another channel", published, SignVersionFile(key, published, version, "beta"),
         true, key.PublicBase64(), 0},
        {"signed as the manifest", published,
         key.Sign(ReleaseSignedMessage(kManifestKind, "stable", version, published)), true,
         key.PublicBase64(), 0},
        {"the bare bytes signed", published, key.Sign(published), true, key.PublicBase64(), 0},
        {"truncated signature", published, SignVersionFile(key, published, version).substr(0, 63),
         true, key.PublicBase64(), 0},
        {"signature with a line end", published, SignVersionFile(key, published, version) + "\n",
         true, key.PublicBase64(), 0},
        {"oversized signature", published,
         SignVersionFile(key, published, version) + std::string(1024, '\0'), true,
         key.PublicBase64(), 0},
        {"oversized version file", huge, SignVersionFile(key, huge, version), true,
         key.PublicBase64(), 0},
        {"no signature", published, "", false, key.PublicBase64(), 0},
        {"malformed key", published, SignVersionFile(key, published, version), true,
         key.PublicBase64().substr(1), 0},
        {"no key: unsigned accepted", published, "", false, "", 1},
        {"no key: oversized version file", huge, "", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Publish(c.file));
        const std::wstring signaturePath = served / L"Version\\server_version.ini.sig";
        // Removes the signature left by the previous row; otherwise the rows without one would be
        // served an old file.
        DeleteFileW(signaturePath.c_str());
        if (c.signaturePublished) {
            ASSERT_TRUE(WriteFileBytes(signaturePath, c.signature));
        }
        EXPECT_EQ(CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion,
                               c.publicKey, "stable"),
                  c.expected);
        EXPECT_EQ(localVersion, kOwnVersion);
        // A refused file gives the same 0 as no update, but the server version stays empty, while
        // the local version is filled in either way.
        if (c.expected == 1)
            EXPECT_EQ(serverVersion, L"1.3.0.158");
        else
            EXPECT_EQ(serverVersion, L""); // nothing of an unverified file is read
        // The signature is checked and gone; only the version file stays.
        EXPECT_FALSE(FileExists(program / L"server_version.ini.sig"));
    }
    // A missing version file is still the network error, signed or not.
    ASSERT_TRUE(DeleteFileW((served / L"Version\\server_version.ini").c_str()));
    // The key is set, yet the result is -1 and not 0: a failed download of the version file is
    // told apart from a failed signature.
    EXPECT_EQ(CheckVersion(program.Path(), VersionFolder(), serverVersion, localVersion,
                           key.PublicBase64(), "stable"),
              -1);
}

TEST_F(VersionCheckTest, AgainstAReleaseMadeByTheReleaseTool)
{
    DevServer release(FromUnixPath(ORVANE_RELEASE_FIXTURE "/server"));
    ASSERT_TRUE(release.Started()) << release.Error();
    // The expected version is read from the built program itself, so the comparison with the
    // published one follows the build.
    const std::wstring built = ReadFileVersionText(TestProgramFolder() + L"\\Orvane.exe");
    ASSERT_FALSE(built.empty());
    // The release publishes the built companion's version, which is newer than this program's.
    EXPECT_EQ(CheckVersion(program.Path(), release.Url() + L"/Version/", serverVersion,
                           localVersion, "", "stable"),
              1);
    EXPECT_EQ(serverVersion, built);
    // The release is signed with the build folder's release key.
    std::string publicKey =
        ReadFileBytes(FromUnixPath(ORVANE_RELEASE_FIXTURE "/keys/release-key.public"));
    // The key file may end in line breaks, which are not part of the Base64 text handed to
    // CheckVersion.
    while (!publicKey.empty() && (publicKey.back() == '\n' || publicKey.back() == '\r'))
        publicKey.pop_back();
    ASSERT_FALSE(publicKey.empty());
    EXPECT_EQ(CheckVersion(program.Path(), release.Url() + L"/Version/", serverVersion,
                           localVersion, publicKey, "stable"),
              1);
    // The key and files are the same as in the accepted call above. The channel alone differs, and
    // it is part of the signed message.
    EXPECT_EQ(CheckVersion(program.Path(), release.Url() + L"/Version/", serverVersion,
                           localVersion, publicKey, "beta"),
              0);
    // A newly made key did not sign this release, so the file is refused although it is newer.
    EXPECT_EQ(CheckVersion(program.Path(), release.Url() + L"/Version/", serverVersion,
                           localVersion, TestReleaseKey().PublicBase64(), "stable"),
              0);
}

TEST(ReadFileVersionText, ReadsTheFileVersionStringOfTheFirstTranslation)
{
    EXPECT_EQ(ReadFileVersionText(TestProgramFolder() + L"\\Orvane.exe"), L"1.3.0.158");
    EXPECT_EQ(ReadLocalVersion(), kOwnVersion);

    TempFolder folder;
    // Starts like a program but has no version resource; the result is empty text, the same as for
    // a missing file.
    ASSERT_TRUE(WriteFileBytes(folder / L"plain.exe", "MZ not really a program"));
    EXPECT_EQ(ReadFileVersionText(folder / L"plain.exe"), L"");
    EXPECT_EQ(ReadFileVersionText(folder / L"missing.exe"), L"");
}

TEST(ServerVersionText, ConvertsFromTheAnsiCodePage)
{
    // The last non-empty line is chosen before the empty one at the end, and its bytes are
    // converted. The expected characters depend on the ANSI code page being GBK.
    EXPECT_EQ(ServerVersionText("1.3.0.158\r\n\xB0\xE6\xB1\xBE 2\r\n\r\n"), L"版本 2"); // GBK
    EXPECT_EQ(ServerVersionText(""), L"");
}

} // namespace

namespace {

TEST_F(VersionCheckTest, StartUpFetchesEveryFileItReadsOnceAndTheSignatureOnlyWithAKey)
{
    ASSERT_TRUE(Publish("1.3.0.158\r\n"));
    ASSERT_TRUE(WriteFileBytes(served / L"Version\\server_version.ini.sig", "signature"));
    ASSERT_TRUE(CreateDirectoryW((served / L"ServersIP").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(served / L"ServersIP\\Ping.ini", "list"));
    for (const bool withSignature : {true, false}) {
        SCOPED_TRACE(withSignature ? "with a key" : "without a key");
        // Clears the requests recorded in the previous pass, since the list below is compared in
        // full.
        ASSERT_TRUE(server.Reset());
        StartupFetches fetches(server.Url() + L"/", withSignature);
        const StartupFiles& files = fetches.Files();
        EXPECT_EQ(files.version.version.bytes, "1.3.0.158\r\n");
        EXPECT_EQ(files.version.signature.bytes, withSignature ? "signature" : "");
        // Without a key the signature is reported as Failed although the server has the file,
        // because it is never requested.
        EXPECT_EQ(files.version.signature.result,
                  withSignature ? FetchResult::Fetched : FetchResult::Failed);
        EXPECT_EQ(files.serverList.bytes, "list");
        std::vector<std::string> targets;
        for (const RecordedRequest& request : server.Requests())
            targets.push_back(request.target);
        std::vector<std::string> expected = {"/Version/server_version.ini"};
        if (withSignature)
            expected.push_back("/Version/server_version.ini.sig");
        expected.push_back("/ServersIP/Ping.ini");
        // Comparing whole lists checks the order too, and that nothing is requested twice: version
        // file, signature if wanted, then server list.
        EXPECT_EQ(targets, expected);
    }
}

TEST_F(VersionCheckTest, AnUnreachableServerGivesTheNetworkErrorAndAnEmptyList)
{
    // The address is taken while the server still runs, so the fetches go to a real address where
    // nothing answers any more.
    const std::wstring base = server.Url() + L"/";
    server.Stop();
    StartupFetches fetches(base, true);
    const StartupFiles& files = fetches.Files();
    // CheckFetchedVersion works on files fetched earlier and must report the failed download as
    // -1, just as CheckVersion does.
    EXPECT_EQ(CheckFetchedVersion(program.Path(), files.version, serverVersion, localVersion, "",
                                  "stable"),
              -1);
    EXPECT_EQ(files.serverList.result, FetchResult::Failed);
}

} // namespace
