/*
 * Shows real message boxes and the about window and answers them as a user would. The call that
 * shows a box returns only once the box is closed, so each test first sets up a WhenShown driver
 * whose callback gets the window, inspects it and presses something. What the callback saw is kept
 * in variables captured by reference and checked after the call has returned. A test where no box
 * is expected uses no driver.
 */
#include "UiProbe.h"
#include "CAboutWnd.h"
#include "ShellTestSupport.h"
#include "ShowMessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a person sees in a box, read through the accessibility tree.
struct SeenBox {
    // True only if all the controls were found; otherwise the other fields may hold defaults and
    // prove nothing.
    bool probed = false;
    std::wstring header, message;
    bool yes = false, cancel = false, close = false;
    RECT yesInRow = {0, 0, 0, 0}; // "yesBtn" relative to its row "buttons"
    int width = 0;
};

SeenBox Look(HWND box)
{
    SeenBox seen;
    UiProbe probe(box);
    UiControlInfo header, message, yes, cancel, close, row;
    // The chain stops at the first control that is missing and leaves the later ones at their
    // defaults, so callers have to check probed before they trust the rest.
    seen.probed = probe.IsConnected() && probe.Find(L"header", header) &&
                  probe.Find(L"messagebox", message) && probe.Find(L"yesBtn", yes) &&
                  probe.Find(L"cancleBtn", cancel) && probe.Find(L"closebtn", close) &&
                  probe.Find(L"buttons", row);
    seen.header = header.text;
    seen.message = message.text;
    seen.yes = yes.Visible();
    seen.cancel = cancel.Visible();
    seen.close = close.Visible();
    // Subtracting the row's corner makes the result independent of where the box stands on the
    // screen.
    seen.yesInRow = RECT{yes.bounds.left - row.bounds.left, yes.bounds.top - row.bounds.top,
                         yes.bounds.right - row.bounds.left, yes.bounds.bottom - row.bounds.top};
    RECT window;
    GetWindowRect(box, &window);
    seen.width = window.right - window.left;
    return seen;
}

class MessageBoxTest : public ::testing::Test {
  protected:
    // As a member it is set up before the test body and lasts until after TearDown, so it covers
    // all the window work in between.
    ComApartment m_com;
    void TearDown() override
    {
        EXPECT_TRUE(ThreadWindows(L"MessageWnd").empty()) << "a box was left open";
    }
};

} // namespace

TEST_F(MessageBoxTest, EachKindShowsItsButtons)
{
    // Kinds 1 to 3 offer a cancel button and 4 to 6 do not; 1 and 4 are the large form of each
    // group.
    const struct {
        int kind;
        bool large;
        bool cancel;
    } kinds[] = {{1, true, true},  {2, false, true},  {3, false, true},
                 {4, true, false}, {5, false, false}, {6, false, false}};
    int largeWidth = 0, normalWidth = 0;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        SeenBox seen;
        WhenShown driver(L"MessageWnd", [&](HWND box) {
            seen = Look(box);
            // The click is what lets ShowMessageBox return, so it has to come after the controls
            // have been read.
            UiProbe(box).Click(L"yesBtn");
        });
        EXPECT_EQ(1,
                  ShowMessageBox(L"Tavrin提示", L"\n    游戏运行中，无法启用或关闭此功能", k.kind));
        ASSERT_TRUE(driver.Ran());
        ASSERT_FALSE(driver.TimedOut());
        ASSERT_TRUE(seen.probed);
        EXPECT_EQ(L"Tavrin提示", seen.header);
        EXPECT_EQ(L"\n    游戏运行中，无法启用或关闭此功能", seen.message);
        EXPECT_TRUE(seen.yes);
        EXPECT_TRUE(seen.close);
        EXPECT_EQ(k.cancel, seen.cancel);
        // Without a cancel button the remaining one has a fixed place: 100 by 45, starting 60 from
        // the left of the row.
        if (!k.cancel) {
            EXPECT_EQ(60, seen.yesInRow.left);
            EXPECT_EQ(0, seen.yesInRow.top);
            EXPECT_EQ(160, seen.yesInRow.right);
            EXPECT_EQ(45, seen.yesInRow.bottom);
        }
        (k.large ? largeWidth : normalWidth) = seen.width;
    }
    // Each variable keeps the last width of its size, so this compares kind 4 with kind 6.
    EXPECT_GT(largeWidth, normalWidth);
}

TEST_F(MessageBoxTest, TheAnswerIsTheButtonPressed)
{
    const struct {
        const wchar_t* button;
        int result;
    } answers[] = {{L"yesBtn", 1}, {L"cancleBtn", 2}, {L"closebtn", 3}};
    // Kind 2 is used because it shows all three buttons, so each of the three answers can be
    // given.
    for (const auto& a : answers) {
        SCOPED_TRACE(a.button);
        WhenShown driver(L"MessageWnd",
                         [&](HWND box) { EXPECT_TRUE(UiProbe(box).Click(a.button)); });
        EXPECT_EQ(a.result, ShowMessageBox(L"更新提示", L"发现新版本，是否更新？", 2));
        EXPECT_FALSE(driver.TimedOut());
    }
}

TEST_F(MessageBoxTest, AMouseClickOnTheCloseButtonAnswersThree)
{
    // Goes through a click at a position in the window instead of the accessibility action, so it
    // also covers hit testing. The reported bounds are first turned into a point in the box's
    // client area.
    WhenShown driver(L"MessageWnd", [](HWND box) {
        UiControlInfo close;
        ASSERT_TRUE(UiProbe(box).Find(L"closebtn", close));
        ClickAt(box, ClientCentre(box, close.bounds));
    });
    EXPECT_EQ(3, ShowMessageBox(L"错误", L"\n\t网络连接错误", 5));
    EXPECT_FALSE(driver.TimedOut());
}

TEST_F(MessageBoxTest, ClosingWithTheKeyboardAnswersZero)
{
    const struct {
        const char* how;
        UINT message;
        WPARAM key;
        // The low part of each value is a repeat count of 1. The Alt state has to be carried in
        // the message itself, since no key is really held down.
        LPARAM flags;
    } keys[] = {
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, 0x20000001}, // context code: Alt is down
        {"Escape", WM_KEYDOWN, VK_ESCAPE, 1},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.how);
        // The key is posted, not sent, so the callback can return before the box handles it and
        // closes.
        WhenShown driver(L"MessageWnd",
                         [&](HWND box) { PostMessageW(box, k.message, k.key, k.flags); });
        // Zero keeps a keyboard close apart from the three buttons, which answer 1, 2 and 3.
        EXPECT_EQ(0, ShowMessageBox(L"提示", L"同步用户数据失败", 2));
        EXPECT_TRUE(driver.Ran());
        EXPECT_FALSE(driver.TimedOut());
    }
}

TEST_F(MessageBoxTest, TabsInTheMessageAreNotDrawn)
{
    SeenBox seen;
    WhenShown driver(L"MessageWnd", [&](HWND box) {
        seen = Look(box);
        UiProbe(box).Click(L"yesBtn");
    });
    ShowMessageBox(
        L"提示", L"    点击\"确定\"关闭Tavrin\n \t\t\t\t\t\t\t   点击\"取消\"最小化Tavrin到托盘\n",
        2);
    ASSERT_TRUE(seen.probed);
    // Only the tabs are dropped. The second line keeps the one blank before them and the three
    // after them, four in all, which matches the first line's indent.
    EXPECT_EQ(L"    点击\"确定\"关闭Tavrin\n    点击\"取消\"最小化Tavrin到托盘\n", seen.message);
}

TEST_F(MessageBoxTest, UnknownKindsShowNothing)
{
    // No driver is needed, as the call has to return at once without a window. The values lie on
    // both sides of the valid range 1 to 6.
    for (int kind : {7, 0, -1, 100}) {
        EXPECT_EQ(0, ShowMessageBox(L"提示", L"不会显示", kind)) << kind;
        EXPECT_TRUE(ThreadWindows(L"MessageWnd").empty());
    }
}

TEST_F(MessageBoxTest, TwoBoxesInARowEachAnswerForThemselves)
{
    int first = -1, second = -1;
    {
        // The inner scope ends the first driver before the second box appears, so it can't answer
        // that one too.
        WhenShown driver(L"MessageWnd", [](HWND box) { UiProbe(box).Click(L"cancleBtn"); });
        first = ShowMessageBox(L"提示", L"第一个问题", 2);
    }
    {
        WhenShown driver(L"MessageWnd", [](HWND box) { UiProbe(box).Click(L"yesBtn"); });
        second = ShowMessageBox(L"提示", L"第二个问题", 1);
    }
    EXPECT_EQ(2, first);
    EXPECT_EQ(1, second);
}

TEST(AboutWnd, ShowsItsVersionTextAndClosesWithItsButton)
{
    ComApartment com;
    const std::wstring text = L"当前游戏版本:1.3.0";
    UiControlInfo version, line1, line2;
    bool found = false;
    // The controls are read before the click, because they disappear with the window.
    WhenShown driver(L"MessageWnd", [&](HWND window) {
        UiProbe probe(window);
        found = probe.Find(L"version", version) && probe.Find(L"aboutStr1", line1) &&
                probe.Find(L"aboutStr2", line2);
        probe.Click(L"closebtn");
    });
    CAboutWnd about(text);
    ASSERT_NE(nullptr, about.Create(nullptr, L"", 0x96C80000, 0x81, 0, 0, 0, 0));
    about.CenterWindow();
    // Returns once the driver has pressed the close button, so the checks below work on what was
    // captured earlier.
    about.ShowModal();
    EXPECT_FALSE(driver.TimedOut());
    ASSERT_TRUE(found);
    EXPECT_EQ(text, version.text);
    EXPECT_TRUE(version.Visible());
    EXPECT_FALSE(line1.text.empty());
    EXPECT_FALSE(line2.text.empty());
    // The object outlives its window but must have let go of the handle.
    EXPECT_EQ(nullptr, about.GetHWND());
}
