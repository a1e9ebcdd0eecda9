/*
 * Tests the owning wrappers for handles, files, COM, GDI selections, hooks and tray icons: each
 * must give its resource back exactly once, by the last owner, and a moved-from owner must do
 * nothing. The generic rules are checked with a fake resource that logs its closes. The other
 * tests ask the system itself whether the resource is still there, usually after an inner scope
 * has ended, so the braces are part of what is tested.
 */
#include "Files.h"
#include "Handles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// A resource that records every close, so that a double or a missing close shows.
struct CountedTraits {
    using Handle = int;
    // Closed handles in the order of closing, shared by all owners because the traits are used
    // without an instance.
    static std::vector<int> closed;
    // What Close answers; a test sets it to false to play a failing close.
    static bool closeResult;
    static Handle None() { return -1; }
    // Zero is a valid handle here; only negative values mean none.
    static bool IsValid(Handle h) { return h >= 0; }
    static bool Close(Handle h)
    {
        closed.push_back(h);
        return closeResult;
    }
};
std::vector<int> CountedTraits::closed;
bool CountedTraits::closeResult = true;

using Counted = UniqueResource<CountedTraits>;

// Resets the shared log and close result before each test, so that no test sees closes from an
// earlier one.
class UniqueResourceTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CountedTraits::closed.clear();
        CountedTraits::closeResult = true;
    }
    static const std::vector<int>& Closed() { return CountedTraits::closed; }
};

// Asks the kernel whether the value still names an open handle. Windows may reuse a closed value,
// so ask before anything else opens a handle.
bool IsOpenKernelHandle(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

} // namespace

TEST_F(UniqueResourceTest, ClosesOnceWhenTheLastOwnerEnds)
{
    {
        Counted first(7);
        Counted second(std::move(first));
        EXPECT_FALSE(first.Valid());
        Counted third;
        third = std::move(second);
        EXPECT_EQ(third.Get(), 7);
        EXPECT_TRUE(Closed().empty());
    }
    // Three owners have ended, but only the one that held 7 at the end closed it.
    EXPECT_EQ(Closed(), std::vector<int>{7});
}

TEST_F(UniqueResourceTest, MoveAssignmentClosesWhatTheTargetHeld)
{
    Counted target(1);
    Counted source(2);
    target = std::move(source);
    EXPECT_EQ(Closed(), std::vector<int>{1});
    // An assignment that closed its target first would lose handle 2 here.
    target = std::move(target); // a self-move keeps the resource
    EXPECT_EQ(target.Get(), 2);
    EXPECT_EQ(Closed(), std::vector<int>{1});
}

TEST_F(UniqueResourceTest, ReleaseHandsOverWithoutClosingAndResetClosesTheOldOne)
{
    Counted owner(3);
    EXPECT_EQ(owner.Release(), 3);
    EXPECT_FALSE(owner);
    // After Release the owner is empty, so this closes nothing; the next Reset closes 4. Handle 3
    // never shows up in the log.
    owner.Reset(4);
    owner.Reset(5);
    EXPECT_EQ(Closed(), std::vector<int>{4});
    *owner.Receive() = 6; // closes 5 before the new one comes in
    EXPECT_EQ(Closed(), (std::vector<int>{4, 5}));
    EXPECT_EQ(owner.Get(), 6);
}

TEST_F(UniqueResourceTest, CloseReportsTheResultAndLeavesNothingToCloseLater)
{
    {
        Counted failing(8);
        CountedTraits::closeResult = false;
        // A failed close still gives the handle up; trying again at the end of the scope would log
        // 8 twice.
        EXPECT_FALSE(failing.Close());
        EXPECT_FALSE(failing.Valid());
        CountedTraits::closeResult = true;
        Counted fine(9);
        EXPECT_TRUE(fine.Close());
        Counted empty;
        // With nothing held, Close answers false without reaching the traits, so the log ends at
        // 9.
        EXPECT_FALSE(empty.Close());
    }
    EXPECT_EQ(Closed(), (std::vector<int>{8, 9}));
}

TEST(KernelHandle, BothFailureValuesMeanNoneAndARealHandleIsClosed)
{
    // Windows functions differ in their failure value: CreateFileW gives INVALID_HANDLE_VALUE,
    // CreateEventW gives null.
    EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE).Valid());
    EXPECT_FALSE(UniqueHandle(nullptr).Valid());
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        UniqueHandle event(raw);
        EXPECT_TRUE(IsOpenKernelHandle(raw));
    }
    EXPECT_FALSE(IsOpenKernelHandle(raw));
}

TEST(StdioFile, CloseFlushesBeforeTheOwnerEnds)
{
    TempFolder temp;
    const std::wstring path = temp / L"out.txt";
    StdioFile file(_wfopen(path.c_str(), L"wb"));
    ASSERT_TRUE(file);
    ASSERT_GE(std::fputs("written", file.Get()), 0);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file);
    // The owner is still in scope, so the text can only have reached the disk through the explicit
    // Close.
    EXPECT_EQ(ReadFileBytes(path), "written");
}

// Each successful initialisation must be undone exactly once: one undo too many ends COM for the
// whole thread, which a later initialisation shows by answering S_OK instead of S_FALSE.
TEST(ComInitScope, UndoesOnlyASuccessfulInitialisationAndOnlyOnce)
{
    ComInitScope outer(COINIT_APARTMENTTHREADED);
    // Requires that COM was not yet initialised on this thread.
    ASSERT_EQ(outer.Result(), S_OK);
    {
        ComInitScope nested(COINIT_APARTMENTTHREADED);
        // S_FALSE is a success too and needs its own undo.
        EXPECT_EQ(nested.Result(), S_FALSE);
        nested.End();
        EXPECT_FALSE(nested.Succeeded());
    }
    {
        ComInitScope otherModel(COINIT_MULTITHREADED);
        EXPECT_EQ(otherModel.Result(), RPC_E_CHANGED_MODE);
    }
    ComInitScope probe(COINIT_APARTMENTTHREADED);
    // The count went from 1 to 2 and back to 1, and the refused model added nothing. One undo too
    // many would have brought it to 0, and this would be S_OK.
    EXPECT_EQ(probe.Result(), S_FALSE);
}

// A moved-from selection must not put anything back: that would undo a later selection.
TEST(SelectedObject, PutsBackWhatItReplacedOnceWhenTheLastOwnerEnds)
{
    MemoryDC dc(nullptr);
    ASSERT_TRUE(dc);
    const HGDIOBJ original = GetCurrentObject(dc.Get(), OBJ_FONT);
    GdiFont first(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                              0, 0, L"Arial"));
    GdiFont second(CreateFontW(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                               0, L"Arial"));
    ASSERT_TRUE(first && second);
    {
        SelectedObject outer(dc.Get(), first.Get());
        EXPECT_TRUE(outer);
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), first.Get());
        {
            SelectedObject moved(std::move(outer));
            SelectedObject inner(dc.Get(), second.Get());
            EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), second.Get());
        }
        // Owners end in reverse order: inner puts the first font back, then moved puts the
        // original back.
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), original);
        // Selected by hand so that a wrong restore by the moved-from outer would show after the
        // scope.
        SelectObject(dc.Get(), second.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), second.Get());
    // The fonts are destroyed before the device context, and a font should not be deleted while it
    // is selected.
    SelectObject(dc.Get(), original);
    EXPECT_FALSE(SelectedObject(dc.Get(), nullptr));
}

namespace {
// A global, because a hook procedure receives no pointer to data of its own.
int hookCalls = 0;
LRESULT CALLBACK CountingHook(int code, WPARAM wParam, LPARAM lParam)
{
    ++hookCalls;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
// One message through this thread's queue, which passes a WH_GETMESSAGE hook.
void PassOneMessage()
{
    // The hook runs when the message is taken out, not when it is posted. The loop empties the
    // queue, so nothing is left over to be counted later.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}
} // namespace

// A hook left in place keeps running foreign code in every message of its scope (under Wine in
// other programs too).
TEST(WindowsHook, IsTakenOutWhenTheLastOwnerEnds)
{
    {
        WindowsHook installed(
            SetWindowsHookExW(WH_GETMESSAGE, CountingHook, nullptr, GetCurrentThreadId()));
        ASSERT_TRUE(installed);
        WindowsHook owner(std::move(installed));
        PassOneMessage();
        // Not an exact count, since other messages may be in the queue as well.
        EXPECT_GT(hookCalls, 0);
    }
    const int before = hookCalls;
    PassOneMessage();
    EXPECT_EQ(hookCalls, before);
}

namespace {
// A hidden window to name tray icons by.
struct HiddenWindow {
    // Created without WS_VISIBLE, and of a predefined class, so no class needs registering.
    HWND handle = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ~HiddenWindow() { DestroyWindow(handle); }
};

NOTIFYICONDATAW IconOf(HWND window, UINT id, const wchar_t* tip)
{
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    // Window and id together identify an icon to the shell.
    data.hWnd = window;
    data.uID = id;
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = LoadIconW(nullptr, IDI_INFORMATION);
    wcsncpy_s(data.szTip, std::size(data.szTip), tip, _TRUNCATE);
    return data;
}

// The shell changes only an icon it shows.
bool InTray(HWND window, UINT id)
{
    NOTIFYICONDATAW data = IconOf(window, id, L"probe");
    // Changes only the tip, so a successful probe leaves the icon in place but with "probe" as its
    // text.
    data.uFlags = NIF_TIP;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}
} // namespace

TEST(TrayIcon, ShowsOnceChangesAfterwardsAndLeavesTheTrayWithItsLastOwner)
{
    // Outlives both owners, so the last check shows that the owner removed the icon, not that its
    // window was gone.
    HiddenWindow window;
    ASSERT_NE(window.handle, nullptr);
    {
        TrayIcon first;
        ASSERT_TRUE(first.Show(IconOf(window.handle, 7, L"first")));
        EXPECT_TRUE(InTray(window.handle, 7));
        // A second add of the same icon would be refused.
        EXPECT_TRUE(first.Show(IconOf(window.handle, 7, L"changed")));
        TrayIcon owner(std::move(first));
        EXPECT_FALSE(first.Shown());
        // Must do nothing: the icon now belongs to owner.
        first.Remove();
        EXPECT_TRUE(InTray(window.handle, 7));
        // Another id replaces the icon.
        EXPECT_TRUE(owner.Show(IconOf(window.handle, 8, L"other")));
        EXPECT_FALSE(InTray(window.handle, 7));
        EXPECT_TRUE(InTray(window.handle, 8));
    }
    EXPECT_FALSE(InTray(window.handle, 8));
}
