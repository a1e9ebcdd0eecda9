// Signing in from the companion, driven from outside under Wine and Xvfb through the
// accessibility tree: the main window's "login" opens the sign-in window, which asks the portal's
// HTTPS stand-in; the avatar comes from the avatar stand-in and the portal's pages go to a browser
// double that fetches them from the pages stand-in. The stored sign-in lives in the prefix's
// application data; each test puts back what was there before.
#include "CompanionFixture.h"
#include "Credentials.h"
#include "FileSystem.h"
#include "Files.h"
#include "ScreenPixels.h"
#include "SignInRules.h"
#include "StandInTrust.h"
#include "TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <optional>

namespace {

const wchar_t kNetworkError[] = L"网络错误，请稍后重试";
const wchar_t kSignedOutCaption[] = L"登陆/注册";

} // namespace

class CompanionSignInTest : public CompanionTest {
  protected:
    void SetUp() override
    {
        CompanionTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(portal.Started()) << portal.Error();
        ASSERT_TRUE(CreateDirectoryW((portalServed / L"portal").c_str(), nullptr));
        // The demo account of scripts/run, one that finds the way out of the "user" folder if
        // the name is used as a path, and one for the refused password.
        ASSERT_TRUE(WriteFileBytes(portalServed / L"portal\\accounts.json",
                                   R"({"demo": {"password": "demo123", "uid": "20240001"},
                                       "a\\..\\..\\victim": {"password": "pw", "uid": "77"}})"));
        for (const auto& [key, value] : {std::pair<const wchar_t*, std::wstring>{
                                             L"PortalSignInHost", portal.Url("portal_tls")},
                                         {L"AvatarHostPrefix", portal.Url("avatars") + L"/avatar"},
                                         {L"AvatarHostSuffix", L""},
                                         {L"PortalSite", portal.Url("pages") + L"/account"},
                                         {L"CaFile", TestAuthorityFile()}})
            ASSERT_TRUE(WritePrivateProfileStringW(L"Deploy", key, value.c_str(),
                                                   (install / L"deploy.ini").c_str()));

        // The stored sign-in of the prefix's user: set aside for the test.
        credentials = CredentialsFilePath();
        ASSERT_FALSE(credentials.empty());
        if (FileExists(credentials)) {
            ASSERT_TRUE(MoveFileExW(credentials.c_str(), (credentials + L".aside").c_str(),
                                    MOVEFILE_REPLACE_EXISTING));
        }

        UseBrowserDouble();
    }

    void TearDown() override
    {
        CompanionTest::TearDown();
        if (!credentials.empty()) {
            DeleteFileW(credentials.c_str());
            MoveFileExW((credentials + L".aside").c_str(), credentials.c_str(),
                        MOVEFILE_REPLACE_EXISTING);
        }
    }

    ::testing::AssertionResult StartWithMainWindow()
    {
        if (auto started = Start(); !started)
            return started;
        if (!WaitForMainWindow())
            return ::testing::AssertionFailure() << "no main window";
        return ::testing::AssertionSuccess();
    }

    // Clicks "login" and waits for the sign-in window to show its fields.
    HWND OpenSignIn()
    {
        if (!Click(L"login"))
            return nullptr;
        const HWND window = WaitForProcessWindow(orvane.Id(), L"LoginFram", 15000);
        if (!window || !UiProbe(window).WaitForVisible(L"Editusername"))
            return nullptr;
        return window;
    }

    // Waits until the sign-in window's alert shows `text`.
    bool WaitForAlert(HWND window, const std::wstring& text, DWORD timeoutMs = 15000)
    {
        return WaitUntil(
            [&] {
                UiControlInfo alert;
                return UiProbe(window).Find(L"Labelalert", alert) && alert.Visible() &&
                       alert.text == text;
            },
            timeoutMs, 100);
    }

    std::wstring Field(HWND window, const wchar_t* name)
    {
        UiControlInfo info;
        return UiProbe(window).Find(name, info) ? info.value : L"<missing>";
    }

    // The account area of the main window shows `name` with "退出", or nobody.
    ::testing::AssertionResult ShowsSignedIn(const std::wstring& name)
    {
        const UiControlInfo shown = Control(L"loginName");
        const UiControlInfo link = Control(L"login");
        if (!shown.Visible() || shown.text != name || link.text != L"退出")
            return ::testing::AssertionFailure()
                   << "name " << ::testing::PrintToString(shown.text)
                   << (shown.Visible() ? " shown" : " hidden") << ", link "
                   << ::testing::PrintToString(link.text);
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult ShowsSignedOut()
    {
        const UiControlInfo shown = Control(L"loginName");
        const UiControlInfo link = Control(L"login");
        if (shown.Visible() || link.text != kSignedOutCaption)
            return ::testing::AssertionFailure()
                   << "name " << ::testing::PrintToString(shown.text)
                   << (shown.Visible() ? " shown" : " hidden") << ", link "
                   << ::testing::PrintToString(link.text);
        return ::testing::AssertionSuccess();
    }

    std::vector<RecordedRequest> SignInRequests() const { return portal.Requests("portal_tls"); }

    std::wstring Avatar(const std::wstring& fileName) const
    {
        return install / (L"user\\" + fileName);
    }

    // Pictures of sign-in attempts still waiting in the "user" folder to be shown or dropped.
    size_t WaitingPictures() const
    {
        const auto waiting = [](const std::wstring& path) {
            const auto endsWith = [&](const std::wstring& tail) {
                return path.size() >= tail.size() &&
                       _wcsicmp(path.c_str() + path.size() - tail.size(), tail.c_str()) == 0;
            };
            return endsWith(L".tmp") || endsWith(L".part");
        };
        const std::vector<FileSystem::FoundFile> files = FileSystem::FilesBelow(install / L"user");
        return std::count_if(files.begin(), files.end(),
                             [&](const FileSystem::FoundFile& file) { return waiting(file.path); });
    }

    // Types the demo account into the sign-in window and presses "Btnlogin".
    bool SignInAsDemo(HWND window)
    {
        UiProbe probe(window);
        return probe.SetText(L"Editusername", L"demo") &&
               probe.SetText(L"Editpassword", L"demo123") && probe.Click(L"Btnlogin");
    }

    // Opens the sign-in window, signs in as the demo account and waits until the window has
    // closed and the main window shows the account.
    ::testing::AssertionResult OpenAndSignInAsDemo()
    {
        const HWND window = OpenSignIn();
        if (!window)
            return ::testing::AssertionFailure() << "no sign-in window";
        if (!SignInAsDemo(window))
            return ::testing::AssertionFailure() << "could not sign in";
        if (!WaitUntil([&] { return !IsWindow(window); }, 30000))
            return ::testing::AssertionFailure() << "the window stays open";
        if (!WaitUntil([&] { return ShowsSignedIn(L"demo"); }, 5000))
            return ShowsSignedIn(L"demo");
        return ::testing::AssertionSuccess();
    }

    TempFolder portalServed;
    DevServer portal{portalServed.Path(), {"portal_tls", "avatars", "pages"}};
    std::wstring credentials;
};

TEST_F(CompanionSignInTest, FieldsAreCheckedBeforeThePortalIsAskedAndTheSystemCloseEndsTheProgram)
{
    ASSERT_TRUE(StartWithMainWindow());
    const HWND signIn = OpenSignIn();
    ASSERT_NE(signIn, nullptr) << "no sign-in window";
    UiProbe probe(signIn);
    EXPECT_FALSE(probe.IsVisible(L"Labelalert"));
    EXPECT_FALSE(probe.IsChecked(L"CheckIssavepwd"));

    struct Row {
        const char* what;
        std::wstring name;
        std::wstring password;
        std::wstring alert;
        bool asksPortal;
    };
    // Consecutive rows show different alerts, so that each row sees its own click's outcome.
    const Row rows[] = {
        {"name and password empty", L"", L"", L"请输入账号名称", false},
        {"2 characters", L"ab", L"pw", L"账号名称或密码不正确", false},
        {"password empty", L"abc", L"", L"请输入密码", false},
        {"21 characters", std::wstring(21, L'n'), L"pw", L"账号名称或密码不正确", false},
        {"3 characters", L"abc", L"pw", L"用户名不存在", true},
        {"20 characters", std::wstring(20, L'n'), L"pw", L"用户名不存在", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(portal.Reset());
        ASSERT_TRUE(probe.SetText(L"Editusername", row.name));
        ASSERT_TRUE(probe.SetText(L"Editpassword", row.password));
        ASSERT_TRUE(probe.Click(L"Btnlogin"));
        if (row.asksPortal) {
            ASSERT_TRUE(WaitUntil([&] { return SignInRequests().size() == 1; }, 15000, 100));
            EXPECT_EQ(
                SignInRequests().front().target.rfind(
                    "/sso/login?username=" + std::string(row.name.begin(), row.name.end()) + "@",
                    0),
                0u)
                << SignInRequests().front().target;
        }
        EXPECT_TRUE(WaitForAlert(signIn, row.alert));
        UiControlInfo button;
        ASSERT_TRUE(probe.Find(L"Btnlogin", button));
        EXPECT_TRUE(button.Enabled());
        if (!row.asksPortal) {
            EXPECT_TRUE(SignInRequests().empty());
        }
        EXPECT_TRUE(ShowsSignedOut());
    }

    // A second "login" only brings the open window to the front.
    SetForegroundWindow(mainWindow);
    ASSERT_TRUE(WaitUntil([&] { return IsAbove(mainWindow, signIn); }, 5000));
    ASSERT_TRUE(Click(L"login"));
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(signIn, mainWindow); }, 5000));
    EXPECT_EQ(ProcessWindows(orvane.Id(), L"LoginFram").size(), 1u);

    // The portal's registration and recovery pages, on the portal site; one after the other, so
    // that the two browser starts never overlap.
    const auto pagesSeen = [&] {
        std::vector<std::string> targets;
        for (const RecordedRequest& request : portal.Requests("pages"))
            targets.push_back(request.target);
        std::sort(targets.begin(), targets.end());
        return targets;
    };
    ASSERT_TRUE(probe.Click(L"Btnregister"));
    EXPECT_TRUE(WaitUntil([&] { return pagesSeen().size() >= 1; }, 15000, 100));
    ASSERT_TRUE(probe.Click(L"forgetpwd"));
    EXPECT_TRUE(WaitUntil([&] { return pagesSeen().size() >= 2; }, 15000, 100));
    EXPECT_EQ(pagesSeen(), (std::vector<std::string>{"/account/find", "/account/register"}));
    const std::string opened = ReadFileBytes(install / L"browser-opened.txt");
    const std::wstring site = portal.Url("pages") + L"/account";
    EXPECT_NE(FromUtf8(opened).find(site + L"/register\r\n"), std::wstring::npos) << opened;
    EXPECT_NE(FromUtf8(opened).find(site + L"/find\r\n"), std::wstring::npos) << opened;

    // The system's close of the sign-in window ends the whole program, through its shutdown.
    PostMessageW(signIn, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(EndsCleanly());
}

TEST_F(CompanionSignInTest, TheDemoAccountSignsInIsRememberedForTheNextStartAndSignsOut)
{
    const std::wstring avatar = Avatar(L"myhead_demo.jpg");
    ASSERT_TRUE(StartWithMainWindow());
    EXPECT_TRUE(ShowsSignedOut());
    HWND signIn = OpenSignIn();
    ASSERT_NE(signIn, nullptr) << "no sign-in window";
    {
        UiProbe probe(signIn);
        ASSERT_TRUE(probe.SetText(L"Editusername", L"demo"));
        ASSERT_TRUE(probe.SetText(L"Editpassword", L"demo123"));
        // The password never shows in the accessibility tree.
        EXPECT_EQ(Field(signIn, L"Editpassword"), L"");
        ASSERT_TRUE(probe.Click(L"CheckIssavepwd"));
        ASSERT_TRUE(WaitUntil([&] { return probe.IsChecked(L"CheckIssavepwd"); }, 5000));
        ASSERT_TRUE(probe.Click(L"Btnlogin"));
    }
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(signIn); }, 30000)) << "the window stays open";
    EXPECT_TRUE(WaitUntil([&] { return ShowsSignedIn(L"demo"); }, 5000)) << ShowsSignedIn(L"demo");

    // The avatar came from the avatar stand-in's host for account 20240001.
    const std::vector<RecordedRequest> avatarRequests = portal.Requests("avatars");
    ASSERT_EQ(avatarRequests.size(), 1u);
    EXPECT_EQ(avatarRequests.front().target.substr(0, 9), "/avatar3/");
    EXPECT_NE(avatarRequests.front().target.find("/20240001/small.jpg"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(avatar).substr(0, 3), "\xFF\xD8\xFF");

    const std::optional<StoredCredentials> stored = LoadCredentials(credentials);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userName, L"demo");
    EXPECT_EQ(stored->password, L"demo123");
    for (const wchar_t* log : {L"log\\log_inter.log", L"log\\libLog.log"})
        EXPECT_EQ(ReadFileBytes(install / log).find("demo123"), std::string::npos) << log;

    // Closing removes the avatar of the signed-in account.
    EXPECT_TRUE(ClosesCleanly());
    EXPECT_FALSE(FileExists(avatar));

    // The next start fills both fields from the stored sign-in.
    ASSERT_TRUE(StartWithMainWindow());
    signIn = OpenSignIn();
    ASSERT_NE(signIn, nullptr) << "no sign-in window after the restart";
    EXPECT_TRUE(WaitUntil([&] { return Field(signIn, L"Editusername") == L"demo"; }, 5000, 100))
        << Field(signIn, L"Editusername");
    EXPECT_EQ(Field(signIn, L"Editpassword"), L"");
    EXPECT_TRUE(UiProbe(signIn).IsChecked(L"CheckIssavepwd"));
    ASSERT_TRUE(portal.Reset());
    ASSERT_TRUE(UiProbe(signIn).Click(L"Btnlogin"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(signIn); }, 30000)) << "the window stays open";
    EXPECT_TRUE(WaitUntil([&] { return ShowsSignedIn(L"demo"); }, 5000));
    EXPECT_TRUE(FileExists(avatar));

    // "退出" signs out and removes the avatar.
    ASSERT_TRUE(Click(L"login"));
    EXPECT_TRUE(WaitUntil([&] { return ShowsSignedOut(); }, 5000)) << ShowsSignedOut();
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(avatar); }, 5000));
    EXPECT_TRUE(ProcessWindows(orvane.Id(), L"LoginFram").empty());
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionSignInTest, ARefusedPasswordForgetsTheStoredSignInAndSignOutKeepsToTheUserFolder)
{
    ASSERT_TRUE(SaveCredentials(credentials, L"demo", L"an old password"));
    ASSERT_TRUE(StartWithMainWindow());
    const HWND signIn = OpenSignIn();
    ASSERT_NE(signIn, nullptr) << "no sign-in window";
    UiProbe probe(signIn);
    EXPECT_TRUE(WaitUntil([&] { return Field(signIn, L"Editusername") == L"demo"; }, 5000, 100))
        << Field(signIn, L"Editusername");
    ASSERT_TRUE(probe.IsChecked(L"CheckIssavepwd"));

    // Refused with the box selected: the client's text, and the stored sign-in is gone.
    ASSERT_TRUE(probe.Click(L"Btnlogin"));
    EXPECT_TRUE(WaitForAlert(signIn, L"用户名或密码错误"));
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(credentials); }, 5000));
    EXPECT_TRUE(IsWindow(signIn));
    EXPECT_TRUE(ShowsSignedOut());

    // A name that climbs out of the folder when read as a path: the picture goes to the user
    // folder under a cleaned name, and signing out removes that file and nothing else.
    ASSERT_TRUE(WriteFileBytes(install / L"victim.jpg", "not the avatar"));
    ASSERT_TRUE(probe.SetText(L"Editusername", L"a\\..\\..\\victim"));
    ASSERT_TRUE(probe.SetText(L"Editpassword", L"pw"));
    ASSERT_TRUE(probe.Click(L"CheckIssavepwd"));
    ASSERT_TRUE(WaitUntil([&] { return !probe.IsChecked(L"CheckIssavepwd"); }, 5000));
    ASSERT_TRUE(probe.Click(L"Btnlogin"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(signIn); }, 30000)) << "the window stays open";
    EXPECT_TRUE(WaitUntil([&] { return ShowsSignedIn(L"a\\..\\..\\victim"); }, 5000));
    const std::wstring avatar = Avatar(L"myhead_a_.._.._victim.jpg");
    EXPECT_TRUE(FileExists(avatar));
    // Signed in without the box: nothing is stored.
    EXPECT_FALSE(FileExists(credentials));

    ASSERT_TRUE(Click(L"login"));
    EXPECT_TRUE(WaitUntil([&] { return ShowsSignedOut(); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(avatar); }, 5000));
    EXPECT_EQ(ReadFileBytes(install / L"victim.jpg"), "not the avatar");
    EXPECT_TRUE(ClosesCleanly());
    EXPECT_EQ(ReadFileBytes(install / L"victim.jpg"), "not the avatar");
}

TEST_F(CompanionSignInTest, WhileThePortalStallsTheMainWindowAnswersAndTheAttemptEndsInTime)
{
    // Longer than the sign-in request's time-out.
    ASSERT_TRUE(portal.SetFault("/sso/login", R"("stall": 40)", "portal_tls"));
    ASSERT_TRUE(SaveCredentials(credentials, L"demo", L"demo123"));
    ASSERT_TRUE(StartWithMainWindow());
    HWND signIn = OpenSignIn();
    ASSERT_NE(signIn, nullptr) << "no sign-in window";
    {
        UiProbe probe(signIn);
        ASSERT_TRUE(probe.SetText(L"Editusername", L"demo"));
        ASSERT_TRUE(probe.SetText(L"Editpassword", L"demo123"));
        ASSERT_TRUE(probe.Click(L"Btnlogin"));
        EXPECT_TRUE(WaitForAlert(signIn, L"正在登录…"));
        UiControlInfo button;
        ASSERT_TRUE(probe.Find(L"Btnlogin", button));
        EXPECT_FALSE(button.Enabled());
    }
    ASSERT_TRUE(WaitUntil([&] { return SignInRequests().size() == 1; }, 10000, 100));

    // The main window handles a click while the attempt still waits for the portal.
    ASSERT_TRUE(Click(L"UICheckGuoti"));
    EXPECT_TRUE(WaitForChecked(L"UICheckGuoti", true, 5000));
    EXPECT_EQ(UiProbe(signIn).Text(L"Labelalert"), L"正在登录…");

    EXPECT_TRUE(WaitForAlert(signIn, kNetworkError, 40000));
    {
        UiControlInfo button;
        ASSERT_TRUE(UiProbe(signIn).Find(L"Btnlogin", button));
        EXPECT_TRUE(button.Enabled());
    }
    EXPECT_TRUE(ShowsSignedOut());
    // The time-out said nothing about the password: the stored sign-in stays.
    const std::optional<StoredCredentials> stored = LoadCredentials(credentials);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userName, L"demo");
    EXPECT_EQ(stored->password, L"demo123");

    // An answer that comes after the window closed is dropped: the player stays signed out.
    ASSERT_TRUE(portal.SetFault("/sso/login", R"("stall": 3)", "portal_tls"));
    ASSERT_TRUE(UiProbe(signIn).Click(L"Btnlogin"));
    EXPECT_TRUE(WaitForAlert(signIn, L"正在登录…"));
    ASSERT_TRUE(UiProbe(signIn).Click(L"Btnclose"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(signIn); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return !portal.Requests("avatars").empty(); }, 15000, 100))
        << "the dropped sign-in did not get as far as the avatar";
    // The worker's last step, after the avatar, is the dropped outcome; it takes the picture that
    // no window will show with it, which never became the account's avatar file.
    EXPECT_TRUE(WaitUntil([&] { return WaitingPictures() == 0; }, 10000));
    EXPECT_FALSE(FileExists(Avatar(L"myhead_demo.jpg")));
    EXPECT_TRUE(ShowsSignedOut());
    // The window opens again as usual.
    signIn = OpenSignIn();
    EXPECT_NE(signIn, nullptr);
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionSignInTest, AnAbandonedSignInLeavesTheAvatarOfALaterOneAlone)
{
    const std::wstring avatar = Avatar(L"myhead_demo.jpg");
    // Only the first attempt waits for the portal, long enough for a second one to finish first.
    ASSERT_TRUE(portal.SetFault("/sso/login", R"("stall": 8, "times": 1)", "portal_tls"));
    ASSERT_TRUE(StartWithMainWindow());
    HWND signIn = OpenSignIn();
    ASSERT_NE(signIn, nullptr) << "no sign-in window";
    ASSERT_TRUE(SignInAsDemo(signIn));
    ASSERT_TRUE(WaitUntil([&] { return SignInRequests().size() == 1; }, 10000, 100));
    ASSERT_TRUE(UiProbe(signIn).Click(L"Btnclose"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(signIn); }, 5000));

    ASSERT_TRUE(OpenAndSignInAsDemo());
    ASSERT_TRUE(FileExists(avatar));
    ASSERT_LT(portal.Requests("avatars").size(), 2u) << "the first attempt ended too early";

    // The first attempt gets its answer, fetches its picture and its outcome is dropped.
    ASSERT_TRUE(WaitUntil([&] { return portal.Requests("avatars").size() == 2; }, 20000, 100));
    EXPECT_TRUE(WaitUntil([&] { return WaitingPictures() == 0; }, 10000));
    EXPECT_FALSE(WaitUntil([&] { return !FileExists(avatar); }, 3000))
        << "the abandoned attempt removed the shown avatar";
    EXPECT_EQ(ReadFileBytes(avatar).substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_TRUE(ShowsSignedIn(L"demo"));
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionSignInTest, TheAvatarShowsOnTheNextSignInAfterItsHostFailed)
{
    const std::wstring avatar = Avatar(L"myhead_demo.jpg");
    constexpr std::uint32_t kPictureColour = 0x2080E0;
    ASSERT_TRUE(CreateDirectoryW((portalServed / L"avatars").c_str(), nullptr));
    ASSERT_TRUE(
        WriteFileBytes(portalServed / L"avatars\\20240001.jpg", BitmapFile(64, 64, [](int, int) {
                           return PixelColour{0x20, 0x80, 0xE0};
                       })));
    // The avatar host fails the first request only.
    ASSERT_TRUE(portal.SetFault(AvatarUrl("/avatar", "", "20240001"),
                                R"("status": 503, "times": 1)", "avatars"));
    // Most of the avatar control in the picture's colour; scaling shifts it by a few steps.
    const auto pictureShown = [&] {
        const std::vector<std::uint32_t> pixels = ScreenPixels(Control(L"loginHead").bounds);
        const auto closeToPicture = [](std::uint32_t pixel) {
            return std::abs(RedOf(pixel) - RedOf(kPictureColour)) <= 12 &&
                   std::abs(GreenOf(pixel) - GreenOf(kPictureColour)) <= 12 &&
                   std::abs(BlueOf(pixel) - BlueOf(kPictureColour)) <= 12;
        };
        return !pixels.empty() && std::count_if(pixels.begin(), pixels.end(), closeToPicture) >
                                      std::ptrdiff_t(pixels.size() / 2);
    };

    ASSERT_TRUE(StartWithMainWindow());
    ASSERT_TRUE(OpenAndSignInAsDemo());
    EXPECT_EQ(portal.Requests("avatars").size(), 1u);
    EXPECT_FALSE(FileExists(avatar));
    EXPECT_FALSE(pictureShown());

    ASSERT_TRUE(Click(L"login"));
    EXPECT_TRUE(WaitUntil([&] { return ShowsSignedOut(); }, 5000)) << ShowsSignedOut();

    // The host answers now: the same companion shows the picture.
    ASSERT_TRUE(OpenAndSignInAsDemo());
    EXPECT_EQ(portal.Requests("avatars").size(), 2u);
    EXPECT_TRUE(FileExists(avatar));
    EXPECT_TRUE(WaitUntil(pictureShown, 10000, 100)) << "the avatar stays blank";
    EXPECT_TRUE(ClosesCleanly());
}
