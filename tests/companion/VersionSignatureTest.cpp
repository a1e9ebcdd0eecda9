// The companion with a release key in its deployment settings: only a version file signed with
// that key can bring the update prompt; a forged one is logged and the program starts as usual.
#include "CompanionFixture.h"
#include "Files.h"
#include "SignatureCheck.h"

#include <sodium.h>

namespace {

// The line end belongs to the signed bytes: the signature is made over this text exactly as it is
// served.
const char kNewer[] = "1.3.0.159\r\n";

// Makes two fresh key pairs for a test. The public half of the first goes into the installed
// deploy.ini, so a signature by m_secret can pass the check and one by m_otherSecret cannot. The
// keys must be in place before Start().
class VersionSignatureTest : public CompanionTest {
  protected:
    void SetUp() override
    {
        // The base sets up first because the code below extends the deploy.ini in its install
        // folder. The macro is needed because a fatal failure inside a called function leaves just
        // that function.
        ASSERT_NO_FATAL_FAILURE(CompanionTest::SetUp());
        // sodium_init returns 0 the first time, 1 when the library is already initialised and -1
        // on failure, so a later test in the same process gets 1 and must pass too.
        ASSERT_GE(sodium_init(), 0);
        ASSERT_EQ(crypto_sign_keypair(m_public, m_secret), 0);
        ASSERT_EQ(crypto_sign_keypair(m_otherPublic, m_otherSecret), 0);
        // The encoded length includes the terminating zero, which lets the key be joined to the
        // text below as a C string.
        char key[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES,
                                           sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(key, sizeof key, m_public, sizeof m_public,
                          sodium_base64_VARIANT_ORIGINAL);
        // "Deploy" is the file's only section, so the key joins it.
        const std::wstring ini = install / L"deploy.ini";
        ASSERT_TRUE(WriteFileBytes(ini, ReadFileBytes(ini) + "UpdatePublicKey=" + key + "\r\n"));
    }

    // Signs `bytes` as the version file of the release it names on the channel "stable", as the
    // release tool does.
    static std::string Sign(const std::string& bytes, const unsigned char* secret)
    {
        // The signature covers the kind, the channel and the version text as well as the bytes.
        return SignBare(
            ReleaseSignedMessage(kVersionFileKind, "stable", ReleaseVersionText(bytes), bytes),
            secret);
    }

    static std::string SignBare(const std::string& message, const unsigned char* secret)
    {
        std::string signature(crypto_sign_BYTES, '\0');
        // The length pointer may be null because a detached signature has the fixed size
        // crypto_sign_BYTES, for which the string is already sized.
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             secret);
        return signature;
    }

    bool PublishSignature(const std::string& signature)
    {
        return WriteFileBytes(served / L"Version\\server_version.ini.sig", signature);
    }

    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
    unsigned char m_otherPublic[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_otherSecret[crypto_sign_SECRETKEYBYTES];
};

} // namespace

TEST_F(VersionSignatureTest, ASignedNewerVersionBringsThePrompt)
{
    ASSERT_TRUE(PublishVersion(kNewer));
    ASSERT_TRUE(PublishSignature(Sign(kNewer, m_secret)));
    ASSERT_TRUE(Start());
    const SeenBox box = WaitForBox();
    ASSERT_EQ(box.header, L"更新提示");
    EXPECT_EQ(box.message, L"         服务器版本: 1.3.0\n\n          你的版本: 1.3.0");
    // Declining the update must still lead to the main window.
    ASSERT_TRUE(Answer(box, L"cancleBtn"));
    ASSERT_NE(WaitForMainWindow(), nullptr);
    EXPECT_TRUE(ClosesCleanly());
    EXPECT_FALSE(FileExists(install / L"server_version.ini.sig"));
}

TEST_F(VersionSignatureTest, AForgedVersionFileShowsNoPromptAndTheProgramStarts)
{
    const struct {
        const char* what;
        const char* marker;
        bool publishSignature;
        std::string signature;
    } cases[] = {
        {"signed with another key", "version file signature invalid, no update prompt ", true,
         Sign(kNewer, m_otherSecret)},
        {"signed before it was changed", "version file signature invalid, no update prompt ", true,
         Sign("1.3.0.158\r\n", m_secret)},
        {"the bare bytes signed", "version file signature invalid, no update prompt ", true,
         SignBare(kNewer, m_secret)},
        {"no signature", "version file signature missing, no update prompt ", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rounds share one log, so the check below compares with the count from before this
        // start and expects exactly one more record.
        const size_t earlier = Count(LogRecords(), c.marker);
        ASSERT_TRUE(PublishVersion(kNewer));
        // Removes the signature of the round before, which the "no signature" case would otherwise
        // find. The first round has none, so the result is not checked.
        DeleteFileW((served / L"Version\\server_version.ini.sig").c_str());
        if (c.publishSignature)
            ASSERT_TRUE(PublishSignature(c.signature));
        ASSERT_TRUE(Start());
        ASSERT_NE(WaitForMainWindow(), nullptr) << "the main window did not appear";
        EXPECT_FALSE(ShowsABox(orvane.Id()));
        EXPECT_TRUE(
            WaitUntil([&] { return Control(L"Tavrin版本号").text == L"激战2Tavrin1.3.0"; }, 10000));
        EXPECT_TRUE(ClosesCleanly());
        const std::vector<std::string> records = LogRecords();
        EXPECT_TRUE(InOrder(records, {c.marker, "versi end ", "show wod begin "}));
        EXPECT_EQ(Count(records, c.marker), earlier + 1);
    }
    EXPECT_TRUE(UpdaterStarts().empty());
}
