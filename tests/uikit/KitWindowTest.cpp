/*
 * Drives real windows through creation, closing, deletion, modal loops, the Escape key, hit
 * testing and layout settings. Code that must run inside a modal loop is started by a message the
 * window posts to itself from InitWindow, which waits in the queue until a loop fetches it. Such a
 * script has to get its window closed, or ShowModal does not return. What is seen inside a
 * callback goes into locals of the test, because the state has changed again, or the object is
 * gone, by the time the checks run.
 */
#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace {

const wchar_t* const kSimpleLayout = LR"(<Window size="200,120"><VerticalLayout bkcolor="#FF336699">
  <Button name="close" height="30" text="关闭"/></VerticalLayout></Window>)";

// The WM_APP range is left to applications, so no system message has this number.
constexpr UINT kStart = WM_APP + 77;

// A window that runs `script` once its modal loop is running.
class ScriptedWindow : public TestWindow {
  public:
    // The script starts through the onInit and onMessage hooks, so a test that replaces either of
    // them on this class stops the script from running.
    explicit ScriptedWindow(std::function<void(ScriptedWindow&)> script)
        : TestWindow(kSimpleLayout), m_script(std::move(script))
    {
        // Posted, not sent: a sent message would run the script during creation, before ShowModal
        // has been called.
        onInit = [](TestWindow& w) { w.PostMessageW(kStart); };
        onMessage = [this](TestWindow&, UINT msg, WPARAM, LPARAM) {
            if (msg != kStart)
                return false;
            m_script(*this);
            return true;
        };
    }

  private:
    std::function<void(ScriptedWindow&)> m_script;
};

} // namespace

TEST(Window, FinalMessageComesAfterTheWindowIsGone)
{
    auto* window = new TestWindow(kSimpleLayout);
    ASSERT_TRUE(window->CreateShown());
    // Kept apart from the object, which is already deleted when the checks below need the handle.
    const HWND hwnd = window->GetHWND();
    bool detached = false, handleCleared = false, destroySeenFirst = false;
    bool finalRan = false;
    window->onFinal = [&, window](HWND passed) {
        finalRan = true;
        // The window's last message has been handled: nothing reaches the object any more.
        detached = passed == hwnd && GetWindowLongPtrW(passed, GWLP_USERDATA) == 0;
        handleCleared = window->GetHWND() == nullptr;
        destroySeenFirst = window->messagesSeen == std::vector<UINT>{WM_DESTROY, WM_NCDESTROY};
        // This also destroys the hook that is running, with its captures, so the results have to
        // be stored before it.
        delete window; // what self-deleting windows do
    };
    window->Close();
    // Waits on a local of the test, since the window object may be deleted during any round of
    // pumping.
    EXPECT_TRUE(PumpUntil([&] { return finalRan; }));
    EXPECT_TRUE(detached);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(handleCleared);
    EXPECT_TRUE(destroySeenFirst);
}

TEST(Window, DeletingTheObjectFirstDestroysItsWindow)
{
    // With a native edit inside: its last messages must not reach the half-deleted object.
    auto* window =
        new TestWindow(LR"(<Window size="200,100"><VerticalLayout><Edit name="e" height="30"/>
        <Button name="b" height="30"/></VerticalLayout></Window>)");
    ASSERT_TRUE(window->CreateShown());
    const HWND hwnd = window->GetHWND();
    bool finalRan = false;
    window->onFinal = [&](HWND) { finalRan = true; };
    // Nothing is pumped before the next check, so the delete itself has to destroy the window.
    delete window;
    EXPECT_FALSE(IsWindow(hwnd));
    // The final hook must stay silent on this path: in a self-deleting window it would delete the
    // object a second time.
    EXPECT_FALSE(finalRan);
    PumpPending();
}

TEST(Window, ModalInsideModalDisablesEachOwnerUntilItsModalCloses)
{
    TestWindow main(kSimpleLayout);
    ASSERT_TRUE(main.CreateShown(nullptr, L"main"));
    // A window outside the modal chain keeps working: its timer fires during both loops.
    TestWindow other(kSimpleLayout);
    ASSERT_TRUE(other.CreateShown(nullptr, L"other"));
    int otherTicks = 0;
    other.onMessage = [&](TestWindow&, UINT msg, WPARAM id, LPARAM) {
        if (msg == WM_TIMER && id == 5)
            ++otherTicks;
        return msg == WM_TIMER && id == 5;
    };
    // Ticks every 20 ms, delivered by whichever loop is pumping this thread at the time.
    SetTimer(other.GetHWND(), 5, 20, nullptr);

    // Filled in while the loops run, as the owners are enabled again by the time outer.ShowModal
    // returns.
    struct Observed {
        bool mainDisabledInOuter = false;
        bool outerDisabledInInner = false;
        bool mainDisabledInInner = false;
        bool outerEnabledAfterInner = false;
        bool mainStillDisabledAfterInner = false;
        UINT innerResult = 0;
        int ticksDuringInner = 0;
    } seen;

    // The chain is main, outer, inner: each script runs in its own window's modal loop, and the
    // inner ShowModal blocks the outer script until the inner window closes.
    ScriptedWindow outer([&](ScriptedWindow& self) {
        seen.mainDisabledInOuter = !IsWindowEnabled(main.GetHWND());
        ScriptedWindow inner([&](ScriptedWindow& innerSelf) {
            seen.outerDisabledInInner = !IsWindowEnabled(self.GetHWND());
            seen.mainDisabledInInner = !IsWindowEnabled(main.GetHWND());
            const int before = otherTicks;
            // Starting from 7 ticks, for example, this waits for 9. The inner window stays open
            // meanwhile, so both ticks arrive while the two owners are disabled.
            PumpUntil([&] { return otherTicks >= before + 2; }, 3000);
            seen.ticksDuringInner = otherTicks - before;
            // The code given to Close becomes the result of ShowModal.
            innerSelf.Close(IDOK);
        });
        inner.Create(self.GetHWND(), L"inner", WS_POPUP | WS_CAPTION, 0, 0, 0, 200, 100);
        seen.innerResult = inner.ShowModal();
        // Read before the outer window closes: at this point only the inner one has ended, so
        // outer must be enabled and main must not.
        seen.outerEnabledAfterInner = IsWindowEnabled(self.GetHWND()) != FALSE;
        seen.mainStillDisabledAfterInner = !IsWindowEnabled(main.GetHWND());
        // Differs from the inner window's IDOK, so a result handed to the wrong loop would show.
        self.Close(IDCANCEL);
    });
    ASSERT_TRUE(outer.Create(main.GetHWND(), L"outer", WS_POPUP | WS_CAPTION, 0, 0, 0, 200, 100));
    const UINT outerResult = outer.ShowModal();

    EXPECT_TRUE(seen.mainDisabledInOuter);
    EXPECT_TRUE(seen.outerDisabledInInner);
    EXPECT_TRUE(seen.mainDisabledInInner);
    EXPECT_EQ(static_cast<UINT>(IDOK), seen.innerResult);
    EXPECT_TRUE(seen.outerEnabledAfterInner);
    EXPECT_TRUE(seen.mainStillDisabledAfterInner);
    EXPECT_GE(seen.ticksDuringInner, 2);
    EXPECT_EQ(static_cast<UINT>(IDCANCEL), outerResult);
    EXPECT_FALSE(IsWindow(outer.GetHWND()));
    EXPECT_TRUE(IsWindowEnabled(main.GetHWND()));
    // The hook of this window counts in a local declared after the window, and so destroyed before
    // it. Timer and window are therefore ended here.
    KillTimer(other.GetHWND(), 5);
    DestroyWindow(other.GetHWND());
    DestroyWindow(main.GetHWND());
}

TEST(Window, ModalClosedBySystemCommandReturnsCancelAndFreesItsOwner)
{
    TestWindow main(kSimpleLayout);
    ASSERT_TRUE(main.CreateShown());
    // The same message the system menu sends for its close command. It carries no result code, yet
    // the caller must get IDCANCEL.
    ScriptedWindow box([](ScriptedWindow& self) { self.PostMessageW(WM_SYSCOMMAND, SC_CLOSE, 0); });
    ASSERT_TRUE(
        box.Create(main.GetHWND(), L"box", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 200, 100));
    EXPECT_EQ(static_cast<UINT>(IDCANCEL), box.ShowModal());
    EXPECT_TRUE(IsWindowEnabled(main.GetHWND()));
    DestroyWindow(main.GetHWND());
}

TEST(Window, EscapeInAModalBoxClosesTheBoxNotItsOwner)
{
    TestWindow main(kSimpleLayout);
    ASSERT_TRUE(main.CreateShown());
    ScriptedWindow box([](ScriptedWindow& self) { self.PostMessageW(WM_KEYDOWN, VK_ESCAPE, 0); });
    ASSERT_TRUE(box.Create(main.GetHWND(), L"box", WS_POPUP, 0, 0, 0, 200, 100));
    EXPECT_EQ(static_cast<UINT>(IDCANCEL), box.ShowModal());
    // Lets a key or close message that had leaked to the owner take effect before the owner is
    // checked.
    PumpPending();
    EXPECT_TRUE(IsWindow(main.GetHWND()));
    EXPECT_TRUE(IsWindowEnabled(main.GetHWND()));
    DestroyWindow(main.GetHWND());
}

TEST(Window, EscapeClosesASkinnedWindow)
{
    TestWindow window(kSimpleLayout);
    ASSERT_TRUE(window.CreateShown());
    // Built by hand and given straight to the translation step, which must report the key as
    // consumed.
    MSG msg = {window.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0};
    EXPECT_TRUE(CPaintManagerUI::TranslateMessage(&msg));
    // Also ends if the object has cleared its handle by then, because IsWindow is false for null.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window.GetHWND()); }));
}

TEST(Window, CaptionAreaDragsExceptOverButtons)
{
    TestWindow window(LR"(<Window size="300,200" caption="0,0,0,40"><VerticalLayout>
        <HorizontalLayout height="40"><Control/><Button name="min" width="40"/></HorizontalLayout>
        <Control/></VerticalLayout></Window>)");
    ASSERT_TRUE(window.CreateShown());
    RECT rect;
    GetWindowRect(window.GetHWND(), &rect);
    auto hit = [&](int x, int y) {
        // WM_NCHITTEST takes screen coordinates, so the window's origin is added to the point.
        return SendMessageW(window.GetHWND(), WM_NCHITTEST, 0,
                            MAKELPARAM(rect.left + x, rect.top + y));
    };
    EXPECT_EQ(HTCAPTION, hit(20, 20));
    // The button fills the last 40 of 300 columns, 260 to 299, within the caption strip.
    EXPECT_EQ(HTCLIENT, hit(280, 20)); // the button
    EXPECT_EQ(HTCLIENT, hit(20, 100));
    DestroyWindow(window.GetHWND());
}

TEST(Window, LayoutSettingsShapeTheWindow)
{
    TestWindow window(
        LR"(<Window size="240,160" roundcorner="8,8" alpha="195" caption="0,0,0,30" mininfo="100,80">
        <VerticalLayout bkcolor="#FF202020"/></Window>)");
    ASSERT_TRUE(window.CreateShown());
    RECT client;
    GetClientRect(window.GetHWND(), &client);
    EXPECT_EQ(240, client.right);
    EXPECT_EQ(160, client.bottom);
    // Rounded corners: the window's region leaves out the very corner.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that already exists, hence the empty one above, and
    // returns ERROR for a window that has no region.
    ASSERT_NE(ERROR, GetWindowRgn(window.GetHWND(), region));
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 120, 80));
    DeleteObject(region);
    // Constant opacity through a layered window.
    EXPECT_NE(0, GetWindowLongPtrW(window.GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window.GetHWND(), nullptr, &alpha, &flags));
    EXPECT_EQ(195, alpha);
    EXPECT_NE(0u, flags & LWA_ALPHA);
    // Starts zeroed, so the 100 below has to come from the handling of the message.
    MINMAXINFO info = {};
    SendMessageW(window.GetHWND(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(100, info.ptMinTrackSize.x);
    DestroyWindow(window.GetHWND());
}
