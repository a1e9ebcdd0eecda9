// The gallery runs as a separate process; this test finds its windows and controls and uses them
// only through accessibility, as later end-to-end tests of the companion do.
#include "Files.h"
#include "UiProbe.h"

#include <gtest/gtest.h>

#include <oleacc.h>
#include <ole2.h>

namespace {

// Owns the gallery's process handle for one test. Because the destructor ends the child, a test
// that stops early at a failed ASSERT leaves no gallery windows behind for a later title lookup to
// find.
class GalleryProcess {
  public:
    GalleryProcess()
    {
        const std::wstring exe = TestProgramFolder() + L"\\Gallery.exe";
        // CreateProcessW may write into its command line, so it gets a writable string; the quotes
        // keep a path with spaces together as one argument.
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup = {sizeof startup};
        // The thread handle is not needed and is closed at once. The process handle stays in
        // m_process, whose zeroed start is what Started and the destructor test for.
        if (CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                           TestProgramFolder().c_str(), &startup, &m_process))
            CloseHandle(m_process.hThread);
    }
    ~GalleryProcess()
    {
        if (!m_process.hProcess)
            return;
        // A wait of zero only polls, so a gallery that has already ended by itself is not
        // terminated.
        if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(m_process.hProcess, 1);
        // TerminateProcess returns before the process is really gone; this wait gives it up to
        // five seconds to finish.
        WaitForSingleObject(m_process.hProcess, 5000);
        CloseHandle(m_process.hProcess);
    }
    bool Started() const { return m_process.hProcess != nullptr; }
    bool EndsWithin(DWORD ms) const
    {
        return WaitForSingleObject(m_process.hProcess, ms) == WAIT_OBJECT_0;
    }

  private:
    PROCESS_INFORMATION m_process = {};
};

class ProbeGallery : public ::testing::Test {
  protected:
    // The probe works through COM, which must be initialised on the thread that runs the tests;
    // once for the suite is enough.
    static void SetUpTestSuite() { CoInitialize(nullptr); }
    static void TearDownTestSuite() { CoUninitialize(); }

    // Waits until `check` holds, re-reading through the probe.
    static bool Eventually(const std::function<bool()>& check)
    {
        // 100 tries with 50 ms between them give about five seconds, plus the time the checks
        // take.
        for (int i = 0; i < 100; ++i) {
            if (check())
                return true;
            Sleep(50);
        }
        return false;
    }
};

} // namespace

TEST_F(ProbeGallery, FindsReadsAndClicksControlsOfAnotherProcess)
{
    GalleryProcess gallery;
    ASSERT_TRUE(gallery.Started());
    HWND options = UiProbe::FindTopWindow(L"Gallery - options", L"OrvaneGallery");
    ASSERT_NE(nullptr, options);
    UiProbe probe(options);
    ASSERT_TRUE(probe.IsConnected());
    // A window can exist before its controls can be read, so the first control is awaited before
    // any Find.
    ASSERT_TRUE(probe.WaitForVisible(L"check1"));

    UiControlInfo check1, check2, check3, tab1;
    ASSERT_TRUE(probe.Find(L"check1", check1));
    ASSERT_TRUE(probe.Find(L"check2", check2));
    ASSERT_TRUE(probe.Find(L"check3", check3));
    ASSERT_TRUE(probe.Find(L"tab1", tab1));
    EXPECT_EQ(L"自动登录", check1.text);
    EXPECT_EQ(ROLE_SYSTEM_CHECKBUTTON, check1.role);
    EXPECT_FALSE(check1.Checked());
    EXPECT_TRUE(check2.Checked());
    EXPECT_FALSE(check3.Enabled());
    EXPECT_EQ(ROLE_SYSTEM_RADIOBUTTON, tab1.role);
    EXPECT_TRUE(tab1.Checked());
    // Both rectangles are in screen coordinates, so the control's edges can be compared directly
    // with the window's.
    RECT window;
    GetWindowRect(options, &window);
    EXPECT_GT(check1.bounds.right - check1.bounds.left, 0);
    EXPECT_GE(check1.bounds.left, window.left);
    EXPECT_LE(check1.bounds.bottom, window.bottom);

    // A successful click says nothing about when the other process has updated its state, so the
    // effect is polled for and not read once.
    EXPECT_TRUE(probe.Click(L"check1"));
    EXPECT_TRUE(Eventually([&] { return probe.IsChecked(L"check1"); }));
    EXPECT_TRUE(probe.Click(L"tab2"));
    // The tabs act as radio buttons: choosing tab2 must also clear tab1, and both have to hold in
    // the same try.
    EXPECT_TRUE(Eventually([&] { return probe.IsChecked(L"tab2") && !probe.IsChecked(L"tab1"); }));
    EXPECT_FALSE(probe.Click(L"check3")); // disabled: no default action

    UiProbe items(UiProbe::FindTopWindow(L"Gallery - items"));
    ASSERT_TRUE(items.IsConnected());
    EXPECT_TRUE(items.Click(L"关于"));
    EXPECT_TRUE(Eventually([&] { return items.Text(L"lastItem") == L"已选择：关于"; }));

    UiProbe edits(UiProbe::FindTopWindow(L"Gallery - edits"));
    UiControlInfo user, pass;
    ASSERT_TRUE(edits.Find(L"user", user));
    ASSERT_TRUE(edits.Find(L"pass", pass));
    EXPECT_EQ(L"玩家一号", user.value);
    EXPECT_EQ(ROLE_SYSTEM_TEXT, user.role);
    EXPECT_TRUE(pass.value.empty()); // a password is never exposed
    // An empty value alone could also be an empty field; the protected bit shows that the control
    // reports itself as a password field.
    EXPECT_NE(0, pass.state & STATE_SYSTEM_PROTECTED);
    EXPECT_TRUE(edits.SetText(L"user", L"新名字"));
    // `user` is a snapshot from before SetText, so each try fills a fresh record.
    EXPECT_TRUE(Eventually([&] {
        UiControlInfo now;
        return edits.Find(L"user", now) && now.value == L"新名字";
    }));

    // Closing every window ends the gallery.
    for (const wchar_t* title : {L"Gallery - images", L"Gallery - labels", L"Gallery - buttons",
                                 L"Gallery - options", L"Gallery - edits", L"Gallery - list",
                                 L"Gallery - floats", L"Gallery - items", L"Gallery - web"}) {
        UiProbe page(UiProbe::FindTopWindow(title));
        EXPECT_TRUE(page.Click(L"close")) << title[10];
    }
    // The last closed window lets the process end by itself; if it does not within 20 seconds, the
    // test fails and the destructor terminates it.
    EXPECT_TRUE(gallery.EndsWithin(20000));
}
