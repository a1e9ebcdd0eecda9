/*
 * Drives shown windows with clicks, typed characters and notifications sent from code, then checks
 * what the handlers receive and in which order. TestWindow keeps the names of the notifications it
 * gets in a list, which several tests clear after pumping, so that messages from the window's
 * start do not mix with those under test. Some handlers change or delete the sending control in
 * the middle of a click. The browser tests rely on the OLE setup made once for the whole program.
 */
#include "KitTestSupport.h"

#include <gtest/gtest.h>

#include <ole2.h>

namespace {

// COM for the whole test program: accessibility and the browser object need it.
class ComEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }
};
// The pointer is there so that the registration runs during static initialisation, before the
// tests start. GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto* const kCom = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

const wchar_t* const kCheckLayout = LR"(<Window size="300,200">
  <VerticalLayout name="body">
    <CheckBox name="check" height="40" text="开关"/>
    <Option name="a" group="g" height="30" text="A" selected="true"/>
    <Option name="b" group="g" height="30" text="B"/>
    <Button name="btn" height="30" text="按钮"/>
  </VerticalLayout>
</Window>)";

} // namespace

// The companion's switches read the state from before the click and may undo the flip by
// inverting the box: the flip must come after every handler.
TEST(CheckBox, ChangesStateOnlyAfterEveryClickHandler)
{
    // In the plain case both handlers see false and the flip then gives true. In the other, the
    // window's handler sees false and sets true, the second handler sees true, and the flip gives
    // false.
    struct Case {
        const char* how;
        bool invertInHandler;
        bool expectedAfter;
    } cases[] = {{"plain click", false, true}, {"handler inverts", true, false}};
    for (const Case& c : cases) {
        TestWindow window(kCheckLayout);
        ASSERT_TRUE(window.CreateShown());
        auto* check = window.Find<CCheckBoxUI>(L"check");
        ASSERT_NE(nullptr, check);
        NotifyRecorder second;
        std::vector<bool> seen;
        window.onNotify = [&](TestWindow&, TNotifyUI& msg) {
            if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender == check) {
                seen.push_back(check->GetCheck());
                if (c.invertInHandler)
                    check->SetCheck(!check->GetCheck());
            }
        };
        // Runs after the window's own handler, so its entry is seen[1] and shows what that handler
        // left behind.
        second.onNotify = [&](TNotifyUI& msg) {
            if (msg.sType == DUI_MSGTYPE_CLICK)
                seen.push_back(check->GetCheck());
        };
        window.Manager().AddNotifier(&second);
        ClickAt(window.GetHWND(), CenterOf(check));
        ASSERT_EQ(2u, seen.size()) << c.how;
        EXPECT_FALSE(seen[0]) << c.how;
        EXPECT_EQ(c.invertInHandler, seen[1]) << c.how;
        EXPECT_EQ(c.expectedAfter, check->GetCheck()) << c.how;
        // The manager was given a pointer to this local recorder, so it is taken out before the
        // window and the recorder go.
        window.Manager().RemoveNotifier(&second);
        DestroyWindow(window.GetHWND());
    }
}

TEST(CheckBox, ClickThatDeletesTheBoxEndsCleanly)
{
    TestWindow window(kCheckLayout);
    ASSERT_TRUE(window.CreateShown());
    auto* check = window.Find<CCheckBoxUI>(L"check");
    auto* body = window.Find<CVerticalLayoutUI>(L"body");
    window.onNotify = [&](TestWindow&, TNotifyUI& msg) {
        if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender == check)
            body->Remove(check);
    };
    // Taken before the click, because afterwards check points to a freed control and only the
    // token can tell that it is gone.
    const LifeToken life = check->Life();
    ClickAt(window.GetHWND(), CenterOf(check));
    EXPECT_FALSE(life.Alive());
    EXPECT_EQ(nullptr, window.Find<CCheckBoxUI>(L"check"));
    // A click gives its control the focus, so the manager must also have dropped its pointer to
    // the deleted box.
    EXPECT_EQ(nullptr, window.Manager().GetFocus());
    DestroyWindow(window.GetHWND());
}

TEST(Option, SelectingOneOfAGroupDeselectsTheOthers)
{
    TestWindow window(kCheckLayout);
    ASSERT_TRUE(window.CreateShown());
    auto* a = window.Find<COptionUI>(L"a");
    auto* b = window.Find<COptionUI>(L"b");
    ASSERT_TRUE(a->IsSelected());
    ClickAt(window.GetHWND(), CenterOf(b));
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    ClickAt(window.GetHWND(), CenterOf(b)); // a group's option stays selected
    EXPECT_TRUE(b->IsSelected());
    // The first click moves the focus and changes two options, b on and a off, hence two
    // selectchanged. The second finds b focused and selected already, so only click is sent.
    // Comparing the last five entries leaves out whatever came while the window started.
    const std::vector<std::wstring> expected = {L"setfocus", L"click", L"selectchanged",
                                                L"selectchanged", L"click"};
    std::vector<std::wstring> got(window.notifications.end() - 5, window.notifications.end());
    EXPECT_EQ(expected, got);
    DestroyWindow(window.GetHWND());
}

TEST(Notify, ImmediateArrivesAtOnceQueuedAfterTheMessageInOrder)
{
    TestWindow window(kCheckLayout);
    ASSERT_TRUE(window.CreateShown());
    PumpPending();
    CControlUI* btn = window.Find<CControlUI>(L"btn");
    window.notifications.clear();

    // The last argument, true, queues a notification until messages are pumped; without it the
    // call delivers before it returns. So the one sent last arrives first.
    window.Manager().SendNotify(btn, L"first", 0, 0, true);
    window.Manager().SendNotify(btn, L"second", 0, 0, true);
    window.Manager().SendNotify(btn, L"now");
    EXPECT_EQ((std::vector<std::wstring>{L"now"}), window.notifications);
    PumpPending();
    EXPECT_EQ((std::vector<std::wstring>{L"now", L"first", L"second"}), window.notifications);
    DestroyWindow(window.GetHWND());
}

TEST(Notify, QueuedNotificationOfADeletedSenderIsDropped)
{
    TestWindow window(kCheckLayout);
    ASSERT_TRUE(window.CreateShown());
    PumpPending();
    auto* body = window.Find<CVerticalLayoutUI>(L"body");
    CControlUI* btn = window.Find<CControlUI>(L"btn");
    CControlUI* check = window.Find<CControlUI>(L"check");
    window.notifications.clear();
    window.Manager().SendNotify(btn, L"gone", 0, 0, true);
    window.Manager().SendNotify(check, L"kept", 0, 0, true);
    // Deletes the sender while its notification still waits. The one from check must get through,
    // so the queue is not simply emptied.
    body->Remove(btn);
    PumpPending();
    EXPECT_EQ((std::vector<std::wstring>{L"kept"}), window.notifications);
    DestroyWindow(window.GetHWND());
}

TEST(Notify, WindowInitArrivesOnceAfterLayout)
{
    TestWindow window(kCheckLayout);
    RECT atInit = {};
    window.onNotify = [&](TestWindow& w, TNotifyUI& msg) {
        if (msg.sType == DUI_MSGTYPE_WINDOWINIT)
            atInit = w.Find<CControlUI>(L"btn")->GetPos();
    };
    ASSERT_TRUE(window.CreateShown());
    PumpUntil([&] { return !window.notifications.empty(); }, 2000);
    PumpPending();
    EXPECT_EQ(1,
              std::count(window.notifications.begin(), window.notifications.end(), L"windowinit"));
    // The rectangle starts as all zeros, so 300 by 30 proves that the button had been laid out
    // when the notification came.
    EXPECT_EQ(30, atInit.bottom - atInit.top);
    EXPECT_EQ(300, atInit.right - atInit.left);
    DestroyWindow(window.GetHWND());
}

TEST(Edit, TypingSendsTextChangedButCodeDoesNot)
{
    TestWindow window(LR"(<Window size="300,100"><VerticalLayout>
        <Edit name="user" height="30"/><Edit name="pass" height="30" password="true"/></VerticalLayout></Window>)");
    ASSERT_TRUE(window.CreateShown());
    PumpPending();
    auto* user = window.Find<CEditUI>(L"user");
    auto* pass = window.Find<CEditUI>(L"pass");
    ASSERT_NE(nullptr, user->GetNativeWindow());
    EXPECT_TRUE(IsWindowVisible(user->GetNativeWindow()));
    window.notifications.clear();
    user->SetText(L"初始");
    EXPECT_TRUE(window.notifications.empty());
    // Puts the caret behind the two characters already there, so the typed one is appended.
    SendMessageW(user->GetNativeWindow(), EM_SETSEL, 2, 2);
    SendMessageW(user->GetNativeWindow(), WM_CHAR, L'x', 0);
    EXPECT_EQ(L"初始x", user->GetText());
    EXPECT_EQ((std::vector<std::wstring>{L"textchanged"}), window.notifications);

    pass->SetText(L"secret");
    EXPECT_EQ(L"secret", pass->GetText());
    // The program can read the password back, but accessibility clients get an empty value.
    EXPECT_TRUE(pass->AccessibleValue().empty());
    EXPECT_NE(0, GetWindowLongPtrW(pass->GetNativeWindow(), GWL_STYLE) & ES_PASSWORD);

    window.notifications.clear();
    user->SetFocus();
    PumpPending();
    pass->SetFocus();
    PumpPending();
    EXPECT_EQ((std::vector<std::wstring>{L"setfocus", L"killfocus", L"setfocus"}),
              window.notifications);
    EXPECT_EQ(pass, window.Manager().GetFocus());
    DestroyWindow(window.GetHWND());
}

namespace {
int VisibleTopWindowsOfThisProcess()
{
    struct Count {
        int windows = 0;
    } count;
    // EnumWindows needs a plain function pointer, so the lambda captures nothing and gets the
    // counter through LPARAM. Returning TRUE keeps the enumeration going.
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(window))
                ++reinterpret_cast<Count*>(data)->windows;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.windows;
}
} // namespace

// Making the browser object is the slowest step of a window's start: the window is shown (and
// painted) first, and gets its browser right after.
TEST(WebBrowser, ItsObjectIsMadeOnlyAfterItsWindowIsShown)
{
    TestWindow window(
        LR"(<Window size="300,200"><VerticalLayout><WebBrowser name="web" homepage="about:blank"/></VerticalLayout></Window>)");
    int shownWithBrowser = -1; // -1: never shown
    window.onMessage = [&](TestWindow& self, UINT message, WPARAM wParam, LPARAM) {
        // A nonzero wParam means the window is being shown. The test for a negative value keeps
        // the first showing only, so a later one cannot overwrite the answer.
        if (message == WM_SHOWWINDOW && wParam && shownWithBrowser < 0) {
            auto* web = self.Find<CWebBrowserUI>(L"web");
            shownWithBrowser = web && web->IsBrowserActive() ? 1 : 0;
        }
        return false;
    };
    ASSERT_TRUE(window.CreateShown());
    EXPECT_EQ(0, shownWithBrowser);
    auto* web = window.Find<CWebBrowserUI>(L"web");
    ASSERT_NE(nullptr, web);
    EXPECT_TRUE(PumpUntil([web] { return web->IsBrowserActive(); }));
    DestroyWindow(window.GetHWND());
    PumpPending();
}

// Under Wine without its browser engine the page stays blank: no prompt, no failure.
TEST(WebBrowser, NavigatesOrStaysBlankWithoutAnyPrompt)
{
    TestWindow window(
        LR"(<Window size="300,200"><VerticalLayout><WebBrowser name="web" homepage="about:blank"/></VerticalLayout></Window>)");
    ASSERT_TRUE(window.CreateShown());
    // Counted once the test window is visible, so a prompt opened later would raise the number.
    const int windowsBefore = VisibleTopWindowsOfThisProcess();
    auto* web = window.Find<CWebBrowserUI>(L"web");
    ASSERT_NE(nullptr, web);
    CWebBrowserEventHandler defaults;
    web->SetWebBrowserEventHandler(&defaults);
    web->NavigateUrl(L"about:blank");
    web->Refresh();
    web->NavigateUrl(L"http://127.0.0.1:9/never");
    PumpUntil([] { return false; }, 500);
    // The control reports the address last asked for, whether or not a page could be loaded from
    // it.
    EXPECT_EQ(L"http://127.0.0.1:9/never", web->GetUrl());
    EXPECT_EQ(windowsBefore, VisibleTopWindowsOfThisProcess());
    // The handler is a local that is destroyed before the window object, so it is detached first.
    web->SetWebBrowserEventHandler(nullptr);
    DestroyWindow(window.GetHWND());
    PumpPending();
}
