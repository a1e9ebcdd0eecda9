#include "SignIn.h"

#include "Credentials.h"
#include "DeploySettings.h"
#include "DevServer.h"
#include "FileSystem.h"
#include "Files.h"
#include "Md5.h"
#include "StandInTrust.h"
#include "TempFolder.h"
#include "TextUtil.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Stands for every failure without a usable answer: no connection, no trust, a time-out, an answer
// that is cut or too long, or a refusal without msg.
const wchar_t kNetworkError[] = L"网络错误，请稍后重试";

// Drops the upper part of each character, so it suits URLs; for other texts it serves only in
// failure messages.
std::string Narrow(const std::wstring& ascii)
{
    return std::string(ascii.begin(), ascii.end());
}

// An installation folder with its own deploy.ini, pointed at the portal's stand-ins.
class PortalSignIn : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Started()) << m_server.Error();
        ASSERT_TRUE(CreateFolderPath(m_install / L"user"));
        ASSERT_TRUE(CopyBundleWithoutTestAuthority(m_install / L"ca-bundle.crt"));
        ASSERT_TRUE(CreateFolderPath(m_served / L"portal"));
        ASSERT_TRUE(CreateFolderPath(m_served / L"avatars"));
    }

    void WriteAccounts(const std::string& json)
    {
        ASSERT_TRUE(WriteFileBytes(m_served / L"portal\\accounts.json", json));
    }

    // The settings as the program would read them from its deploy.ini.
    SignInSetup Setup(bool trustTestAuthority = true, std::wstring signInHost = std::wstring())
    {
        if (signInHost.empty())
            signInHost = m_server.Url("portal_tls");
        std::string ini = "[Deploy]\r\nPortalSignInHost=" + Narrow(signInHost) +
                          "\r\nPortalMailDomain=mail.test\r\nPortalDomain=portal.test\r\n"
                          "AvatarHostPrefix=" +
                          Narrow(m_server.Url("avatars")) + "/avatar\r\nAvatarHostSuffix=\r\n";
        if (trustTestAuthority)
            ini += "CaFile=" + WideToThreadAnsi(TestAuthorityFile()) + "\r\n";
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(WriteFileBytes(m_install / L"deploy.ini", ini));
        return SignInSetupFrom(ReadDeploySettings(m_install / L"deploy.ini"), m_install.Path());
    }

    std::wstring Avatar(const std::wstring& name) const
    {
        return m_install / (L"user\\myhead_" + name + L".jpg");
    }

    // As the sign-in window shows an outcome: the fetched picture goes in place.
    static SignInResult SignInShown(const SignInSetup& setup, const std::wstring& userName,
                                    const std::wstring& password)
    {
        SignInResult result = SignIn(setup, userName, password);
        // Empty when no picture could be fetched, which is not a failure of the sign-in.
        if (result.avatar) {
            EXPECT_TRUE(result.avatar->Place());
        }
        return result;
    }

    // The names of the files in the "user" folder, sorted.
    std::vector<std::wstring> UserFolderFiles() const
    {
        std::vector<std::wstring> names;
        // Only the part behind the last backslash is kept. Sorting below makes the comparison
        // independent of the order in which the folder is listed.
        for (const FileSystem::FoundFile& file : FileSystem::FilesBelow(m_install / L"user"))
            names.push_back(file.path.substr(file.path.rfind(L'\\') + 1));
        std::sort(names.begin(), names.end());
        return names;
    }

    // Has to come before m_server, which is built from its path, and for the same reason it is
    // destroyed after the server.
    TempFolder m_served;
    TempFolder m_install;
    DevServer m_server{m_served.Path(), {"portal_tls", "avatars"}};
};

TEST_F(PortalSignIn, SignsInWithAccountNumberFromTheCookieAndFetchesTheAvatar)
{
    // The three numbers cover all three hosts: 12345 leaves 0 and goes to host 3, 7 leaves 1, and
    // 8 leaves 2.
    WriteAccounts(R"({"player01": {"password": "secret", "uid": "12345"},
                      "seven": {"password": "pw7", "uid": "7"},
                      "eight": {"password": "pw8", "uid": "8"}})");
    ASSERT_TRUE(WriteFileBytes(m_served / L"avatars\\12345.jpg", "picture of 12345"));
    const SignInSetup setup = Setup();

    const SignInResult result = SignInShown(setup, L"player01", L"secret");
    EXPECT_TRUE(result.signedIn);
    EXPECT_EQ(result.errorText, L"");
    EXPECT_EQ(result.accountName, L"player01");
    EXPECT_EQ(result.accountNumber, L"12345");
    EXPECT_EQ(ReadFileBytes(Avatar(L"player01")), "picture of 12345");

    // Only the password's digest travels.
    const auto signIns = m_server.Requests("portal_tls");
    ASSERT_EQ(signIns.size(), 1u);
    EXPECT_EQ(signIns[0].target, "/sso/login?username=player01@mail.test&password=" +
                                     Md5Hex("secret") + "&domain=portal.test");

    // The host number is the account number modulo 3, with 0 as 3.
    EXPECT_EQ(SignInShown(setup, L"seven", L"pw7").accountNumber, L"7");
    EXPECT_EQ(SignInShown(setup, L"eight", L"pw8").accountNumber, L"8");
    const auto avatars = m_server.Requests("avatars");
    ASSERT_EQ(avatars.size(), 3u);
    EXPECT_EQ(avatars[0].target, "/avatar3/avatar/YWxqaGBf/82/7c/cb/12345/small.jpg");
    EXPECT_EQ(avatars[0].Header("User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(avatars[1].target, "/avatar1/avatar/YWxqaGBf/8f/14/e4/7/small.jpg");
    EXPECT_EQ(avatars[2].target, "/avatar2/avatar/YWxqaGBf/c9/f0/f8/8/small.jpg");
    EXPECT_EQ(ReadFileBytes(Avatar(L"seven")).substr(0, 2), "\xFF\xD8"); // the stand-in's JPEG
}

TEST_F(PortalSignIn, SignsInWithoutCookieWithAnEmptyAccountNumber)
{
    // The portal accepts the account but sends no cookie. The avatar is still asked for, with the
    // digest of an empty text in its path and host 3, as for a number of 0.
    WriteAccounts(R"({"nocookie": {"password": "pw", "cookie": false}})");
    const SignInResult result = SignInShown(Setup(), L"nocookie", L"pw");
    EXPECT_TRUE(result.signedIn);
    EXPECT_EQ(result.accountNumber, L"");
    const auto avatars = m_server.Requests("avatars");
    ASSERT_EQ(avatars.size(), 1u);
    EXPECT_EQ(avatars[0].target, "/avatar3/avatar/YWxqaGBf/d4/1d/8c//small.jpg");
    EXPECT_TRUE(FileExists(Avatar(L"nocookie")));
}

TEST_F(PortalSignIn, StatusOneAsTextSignsIn)
{
    WriteAccounts(R"({"text": {"password": "pw", "uid": "42", "status": 1,
                               "status_as_text": true}})");
    const SignInResult result = SignIn(Setup(), L"text", L"pw");
    EXPECT_TRUE(result.signedIn);
    EXPECT_EQ(result.accountNumber, L"42");
}

TEST_F(PortalSignIn, RefusalsShowTheTextOfTheirStatusOnlyWithMsg)
{
    WriteAccounts(R"({"s3": {"password": "pw", "status": 3},
                      "s4": {"password": "pw", "status": 4},
                      "s5": {"password": "pw", "status": 5, "status_as_text": true},
                      "s8": {"password": "pw", "status": 8, "msg": "未激活"},
                      "m2": {"password": "pw", "status": -2},
                      "s9": {"password": "pw", "status": 9},
                      "s7bare": {"password": "pw", "status": 7, "msg": null},
                      "s4bare": {"password": "pw", "status": 4, "msg": null},
                      "known": {"password": "right"}})");
    const SignInSetup setup = Setup();
    const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> cases[] = {
        {L"s3", L"pw", L"用户名不合法"},
        {L"s4", L"pw", L"服务器忙，请稍候"},
        {L"s5", L"pw", L"密码错误次数太多，24小时内不能登录"},
        {L"s8", L"pw", L"账号未激活,请激活后再登陆"},
        {L"m2", L"pw", L"登陆失败，内部参数错误"},
        {L"s9", L"pw", L"登陆出错，请稍后重试"},
        {L"s7bare", L"pw", kNetworkError},
        {L"s4bare", L"pw", kNetworkError},
        {L"nobody", L"pw", L"用户名不存在"},
        {L"known", L"wrong", L"用户名或密码错误"},
    };
    for (const auto& [user, password, text] : cases) {
        const SignInResult result = SignIn(setup, user, password);
        EXPECT_FALSE(result.signedIn) << Narrow(user);
        EXPECT_EQ(result.errorText, text) << Narrow(user);
        EXPECT_EQ(result.accountName, L"") << Narrow(user);
    }
    // After a refusal no picture may be requested, since there is no account to show it for.
    EXPECT_TRUE(m_server.Requests("avatars").empty());
}

TEST_F(PortalSignIn, UserNameWithAmpersandAndEqualsArrivesIntactAsOneParameter)
{
    WriteAccounts(R"({"a&b=c": {"password": "p&w=1", "uid": "5"},
                      "玩家一号": {"password": "密码", "uid": "6"}})");
    const SignInSetup setup = Setup();
    // The stand-in finds each account only by the decoded user name and password digest.
    const SignInResult ampersand = SignInShown(setup, L"a&b=c", L"p&w=1");
    EXPECT_TRUE(ampersand.signedIn) << Narrow(ampersand.errorText);
    EXPECT_EQ(ampersand.accountNumber, L"5");
    EXPECT_TRUE(FileExists(Avatar(L"a&b=c")));
    const SignInResult chinese = SignIn(setup, L"玩家一号", L"密码");
    EXPECT_TRUE(chinese.signedIn);
    EXPECT_EQ(chinese.accountName, L"玩家一号");

    const auto signIns = m_server.Requests("portal_tls");
    ASSERT_EQ(signIns.size(), 2u);
    // The 41 characters are the path and parameter name (20), the encoded name (9), the mail
    // domain with its @ (10), and "&p", which proves that the next parameter starts right there.
    EXPECT_EQ(signIns[0].target.substr(0, 41), "/sso/login?username=a%26b%3Dc@mail.test&p");
}

TEST_F(PortalSignIn, AvatarFileNameCannotLeaveTheUserFolder)
{
    // The backslashes are doubled for JSON only; the account is named ..\..\x/y:z, the same name
    // that is passed below.
    WriteAccounts(R"({"..\\..\\x/y:z": {"password": "pw", "uid": "9"}})");
    EXPECT_TRUE(SignInShown(Setup(), L"..\\..\\x/y:z", L"pw").signedIn);
    EXPECT_TRUE(FileExists(m_install / L"user\\myhead_.._.._x_y_z.jpg"));
}

TEST_F(PortalSignIn, AvatarFailureKeepsTheSignInAndTheOldPicture)
{
    WriteAccounts(R"({"player01": {"password": "secret", "uid": "12345"}})");
    ASSERT_TRUE(WriteFileBytes(Avatar(L"player01"), "old picture"));
    ASSERT_TRUE(WriteFileBytes(m_served / L"avatars\\12345.jpg", std::string(5000, 'j')));
    const std::string path = "/avatar3/avatar/YWxqaGBf/82/7c/cb/12345/small.jpg";
    const SignInSetup setup = Setup();
    // The picture is missing in the first case and breaks off after 1000 of 5000 bytes in the
    // second. Either way the sign-in succeeds with no picture to place, so the old one must
    // remain.
    for (const char* rule : {R"("status": 404)", R"("drop_after": 1000)"}) {
        ASSERT_TRUE(m_server.SetFault(path, rule, "avatars"));
        const SignInResult result = SignIn(setup, L"player01", L"secret");
        EXPECT_TRUE(result.signedIn) << rule;
        EXPECT_EQ(result.avatar, nullptr) << rule;
        EXPECT_EQ(ReadFileBytes(Avatar(L"player01")), "old picture") << rule;
        // Nothing half-fetched is left beside it.
        EXPECT_EQ(UserFolderFiles(), std::vector<std::wstring>{L"myhead_player01.jpg"}) << rule;
    }
}

TEST_F(PortalSignIn, OnlyTheShownAttemptReplacesTheAvatarAndAnAbandonedOneLeavesItAlone)
{
    WriteAccounts(R"({"player01": {"password": "secret", "uid": "12345"}})");
    ASSERT_TRUE(WriteFileBytes(Avatar(L"player01"), "picture on disk"));
    const SignInSetup setup = Setup();

    // An attempt whose window was closed: its picture waits apart and the avatar file stays.
    ASSERT_TRUE(WriteFileBytes(m_served / L"avatars\\12345.jpg", "older picture"));
    // Wrapped in an optional so that the test can destroy it at a chosen moment, after the later
    // attempt has already placed its picture.
    std::optional<SignInResult> abandoned = SignIn(setup, L"player01", L"secret");
    ASSERT_TRUE(abandoned->avatar);
    const std::wstring abandonedFile = abandoned->avatar->FetchedPath();
    EXPECT_EQ(ReadFileBytes(abandonedFile), "older picture");
    EXPECT_EQ(ReadFileBytes(Avatar(L"player01")), "picture on disk");

    // A later attempt of the same account, shown: its picture replaces the avatar file.
    ASSERT_TRUE(WriteFileBytes(m_served / L"avatars\\12345.jpg", "newer picture"));
    SignInResult shown = SignIn(setup, L"player01", L"secret");
    ASSERT_TRUE(shown.avatar);
    // Both attempts belong to the same account, yet each fetches into a file of its own; with a
    // shared one, dropping the older result could take the newer picture along.
    EXPECT_NE(shown.avatar->FetchedPath(), abandonedFile);
    EXPECT_TRUE(shown.avatar->Place());
    EXPECT_EQ(ReadFileBytes(Avatar(L"player01")), "newer picture");

    // The abandoned outcome is dropped last: it takes only its own file along.
    abandoned.reset();
    EXPECT_FALSE(FileExists(abandonedFile));
    EXPECT_EQ(ReadFileBytes(Avatar(L"player01")), "newer picture");
    // Drops the shown outcome as well. A picture that was placed stays, and no fetched file may be
    // left next to it.
    shown = SignInResult();
    EXPECT_EQ(UserFolderFiles(), std::vector<std::wstring>{L"myhead_player01.jpg"});
}

TEST_F(PortalSignIn, StoredCredentialsOutliveEveryFailureButARefusedNameOrPassword)
{
    WriteAccounts(R"({"player01": {"password": "secret", "uid": "12345"},
                      "busy": {"password": "secret", "status": 4},
                      "locked": {"password": "secret", "status": 5}})");
    // Lies in the test's own installation folder, so the credentials of the user who runs the
    // tests are not touched.
    const std::wstring stored = m_install / L"logininfo.ini";
    struct Case {
        const char* what;
        const wchar_t* userName;
        const wchar_t* password;
        const char* portalFault; // on the sign-in request
        // Points the setup at port 1 of localhost, where the connection is expected to be refused.
        bool portalDown;
        const wchar_t* errorText;
        // Whether the stored file must survive with its old content.
        bool kept;
    };
    // The first five failures say nothing about whether the name and password are right: the
    // service was unreachable, cut off or busy, or it had locked the account. Only the last two
    // refuse the credentials themselves, so only they may erase what is stored.
    const Case cases[] = {
        {"time-out", L"player01", L"secret", R"("stall": 5)", false, kNetworkError, true},
        {"refused connection", L"player01", L"secret", nullptr, true, kNetworkError, true},
        {"cut answer", L"player01", L"secret", R"("drop_after": 2)", false, kNetworkError, true},
        {"server busy", L"busy", L"secret", nullptr, false, L"服务器忙，请稍候", true},
        {"locked", L"locked", L"secret", nullptr, false, L"密码错误次数太多，24小时内不能登录",
         true},
        {"wrong password", L"player01", L"wrong", nullptr, false, L"用户名或密码错误", false},
        {"unknown name", L"nobody", L"secret", nullptr, false, L"用户名不存在", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the fault of the case before; otherwise the stall or the cut would also hit the
        // cases that follow.
        ASSERT_TRUE(m_server.Reset());
        if (c.portalFault) {
            ASSERT_TRUE(m_server.SetFault("/sso/login", c.portalFault, "portal_tls"));
        }
        SignInSetup setup = c.portalDown ? Setup(true, L"https://localhost:1") : Setup();
        // Shorter than the five-second stall, so that case ends in a time-out and not in a late
        // success.
        setup.timeoutSeconds = 2;
        // The stored password differs from every password typed below, so a file that was kept can
        // be told from one that was written anew.
        ASSERT_TRUE(SaveCredentials(stored, c.userName, L"stored password"));

        const SignInResult result = SignIn(setup, c.userName, c.password);
        EXPECT_FALSE(result.signedIn);
        EXPECT_EQ(result.errorText, c.errorText);
        // As the sign-in window does, with "remember the password" selected.
        ChangeStoredCredentials(
            stored, StoredCredentialsChangeAfter(result.signedIn, result.credentialsRefused, true),
            c.userName, c.password);

        const std::optional<StoredCredentials> after = LoadCredentials(stored);
        EXPECT_EQ(after.has_value(), c.kept);
        // The expectation above does not end the test, so the optional has to be checked again
        // before it is read.
        if (after && c.kept) {
            EXPECT_EQ(after->userName, c.userName);
            EXPECT_EQ(after->password, L"stored password");
        }
    }
}

TEST_F(PortalSignIn, UnreachableServiceIsANetworkError)
{
    const SignInResult result = SignIn(Setup(true, L"https://localhost:1"), L"player01", L"pw");
    EXPECT_FALSE(result.signedIn);
    EXPECT_EQ(result.errorText, kNetworkError);
}

TEST_F(PortalSignIn, UntrustedCertificateIsAFailureNotASignIn)
{
    WriteAccounts(R"({"player01": {"password": "secret", "uid": "12345"}})");
    // The authority is not trusted without "CaFile"...
    SignInResult result = SignIn(Setup(false), L"player01", L"secret");
    EXPECT_FALSE(result.signedIn);
    EXPECT_EQ(result.errorText, kNetworkError);
    // ...and a trusted certificate for another name does not pass either.
    const std::wstring byAddress =
        L"https://127.0.0.1:" + std::to_wstring(m_server.Port("portal_tls"));
    // This is the same server with its authority trusted, but reached by address: the chain is
    // fine and only the name check can fail.
    result = SignIn(Setup(true, byAddress), L"player01", L"secret");
    EXPECT_FALSE(result.signedIn);
    EXPECT_EQ(result.errorText, kNetworkError);
    // The connection fails during the TLS handshake in both attempts, so neither the user name nor
    // the password's digest is sent.
    EXPECT_TRUE(m_server.Requests("portal_tls").empty());
    EXPECT_FALSE(FileExists(Avatar(L"player01")));
}

TEST_F(PortalSignIn, ASlowServiceTimesOut)
{
    WriteAccounts(R"({"player01": {"password": "secret", "uid": "12345"}})");
    // Without the time-out the answer, a successful sign-in, would arrive after five seconds.
    ASSERT_TRUE(m_server.SetFault("/sso/login", R"("stall": 5)", "portal_tls"));
    // The setup is changed after it was read from deploy.ini, so the one-second limit holds for
    // this sign-in alone.
    SignInSetup setup = Setup();
    setup.timeoutSeconds = 1;
    const SignInResult result = SignIn(setup, L"player01", L"secret");
    EXPECT_FALSE(result.signedIn);
    EXPECT_EQ(result.errorText, kNetworkError);
}

TEST_F(PortalSignIn, AnAnswerTooLongForItsAreaIsANetworkError)
{
    // The padding makes an otherwise successful answer longer than the area for the body. Such a
    // body comes out empty, not shortened, and an empty body is judged a network error.
    WriteAccounts(R"({"long": {"password": "pw", "pad": 5000}})");
    const SignInResult result = SignIn(Setup(), L"long", L"pw");
    EXPECT_FALSE(result.signedIn);
    EXPECT_EQ(result.errorText, kNetworkError);
}

} // namespace
