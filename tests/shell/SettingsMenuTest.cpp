/*
 * Tests the popup menus that ShowMenu opens, using real windows and messages. The fixture creates
 * an owner window with an anchor button, opens a menu for that button and pumps messages until the
 * expected effect shows. A chosen item travels back as a notification recorded by the owner, with
 * the item as its type and the anchor's name as its sender. Closing is judged by the menu's window
 * handle no longer being valid.
 */
#include "UiProbe.h"
#include "CSettingsWnd.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The name "setting" matters twice: SetUp finds the button by it, and the tests expect it as the
// sender of a menu choice.
const wchar_t* const kAnchorLayout = LR"(<Window size="320,240"><VerticalLayout bkcolor="#FF202020">
    <HorizontalLayout height="30"><Control/><Button name="setting" width="30" text="设置"/></HorizontalLayout>
    <Control/></VerticalLayout></Window>)";

// The main window's part in these tests: a window with the "setting" button that menus are
// anchored at, which records the notifications it gets.
class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        UseBuildSkin();
        ASSERT_NE(nullptr, m_owner.CreateAt(100, 100));
        m_anchor = m_owner.Manager().FindControl(L"setting");
        ASSERT_NE(nullptr, m_anchor);
        // Messages left over from creating the window are handled first and their notifications
        // dropped, so a test starts with an empty record.
        PumpPending();
        m_owner.notifications.clear();
    }
    void TearDown() override
    {
        // A test may end with its menu closed, or fail with it still open, so the handle is
        // checked before the window is destroyed. The menu goes before its owner.
        if (m_menu && IsWindow(m_menu))
            DestroyWindow(m_menu);
        DestroyWindow(m_owner.GetHWND());
        PumpPending();
    }

    // Opens `layout` at (420, 140) and lets it lay itself out.
    bool Open(const wchar_t* layout)
    {
        // A return value of 1 alone is not enough; the tests need the handle that ShowMenu stores
        // in m_menu.
        if (ShowMenu(m_anchor, layout, 420, 140, &m_menu) != 1 || !m_menu)
            return false;
        PumpPending();
        return true;
    }
    // The handle is kept after the menu is gone. Before the first Open it is null, and this
    // returns true then too.
    bool Closed() const { return !IsWindow(m_menu); }
    // Notifications the owner got that the menu sent (the kit's own are left out).
    std::vector<PlainWindow::Notification> FromMenu() const
    {
        std::vector<PlainWindow::Notification> result;
        for (const auto& n : m_owner.notifications)
            if (n.type != L"windowinit" && n.type != L"setfocus" && n.type != L"killfocus")
                result.push_back(n);
        return result;
    }

    // Members are constructed in this order and destroyed in reverse, so the apartment exists
    // before the owner window object and outlives it.
    ComApartment m_com;
    PlainWindow m_owner{kAnchorLayout};
    CControlUI* m_anchor = nullptr;
    HWND m_menu = nullptr;
};

} // namespace

TEST_F(MenuTest, AClickOnAnItemReachesTheAnchorsWindowAfterwardsAndClosesTheMenu)
{
    const struct {
        const wchar_t* layout;
        std::vector<std::wstring> items;
    } menus[] = {
        {L"setting.xml", {L"自定义路径", L"检查更新", L"Tavrin官网", L"反馈问题", L"关于"}},
        {L"notify.xml", {L"启动游戏", L"官方网站", L"Tavrin官网", L"关于", L"退出"}},
    };
    for (const auto& menu : menus) {
        for (const std::wstring& item : menu.items) {
            SCOPED_TRACE(std::wstring(menu.layout) + L" " + item);
            // The record is emptied for each item because exactly one menu notification is
            // expected per click.
            m_owner.notifications.clear();
            ASSERT_TRUE(Open(menu.layout));
            UiControlInfo shown;
            ASSERT_TRUE(UiProbe(m_menu).Find(item, shown));
            EXPECT_TRUE(shown.Visible());
            EXPECT_EQ(item, shown.text);
            ClickAt(m_menu, ClientCentre(m_menu, shown.bounds));
            EXPECT_TRUE(FromMenu().empty()) << "queued, not delivered during the click";
            // Waits for both effects, since the notification and the closing of the window need
            // not come in the same message.
            ASSERT_TRUE(PumpUntil([&] { return !FromMenu().empty() && Closed(); }));
            ASSERT_EQ(1u, FromMenu().size());
            EXPECT_EQ(item, FromMenu()[0].type);
            EXPECT_EQ(L"setting", FromMenu()[0].sender);
        }
    }
}

TEST_F(MenuTest, AMouseClickOnAnItemWorksToo)
{
    ASSERT_TRUE(Open(L"notify.xml"));
    UiControlInfo quit;
    ASSERT_TRUE(UiProbe(m_menu).Find(L"退出", quit));
    // The bounds are used as screen coordinates here, while the posted click in the test above has
    // them converted by ClientCentre first.
    ASSERT_TRUE(MouseClickAt(POINT{(quit.bounds.left + quit.bounds.right) / 2,
                                   (quit.bounds.top + quit.bounds.bottom) / 2}));
    ASSERT_TRUE(PumpUntil([&] { return !FromMenu().empty() && Closed(); }));
    EXPECT_EQ(L"退出", FromMenu()[0].type);
}

TEST_F(MenuTest, AClickOutsideClosesTheMenuWithoutAChoice)
{
    ASSERT_TRUE(Open(L"setting.xml"));
    // The menu has to hold the focus, because losing it is what makes it close.
    EXPECT_EQ(m_menu, GetFocus());
    RECT owner;
    GetWindowRect(m_owner.GetHWND(), &owner);
    // The owner was created at (100, 100) and is 320 wide, so this clicks at (160, 250): inside
    // the owner and left of the menu, which starts at x = 420.
    ASSERT_TRUE(MouseClickAt(POINT{owner.left + 60, owner.top + 150}));
    EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
    // Pumping once more gives a wrongly queued choice the chance to arrive before the record is
    // checked.
    PumpPending();
    EXPECT_TRUE(FromMenu().empty());
}

TEST_F(MenuTest, EscapeClosesTheMenuAndOtherKeysDoNothing)
{
    ASSERT_TRUE(Open(L"setting.xml"));
    for (WPARAM key : {WPARAM(VK_DOWN), WPARAM(VK_UP), WPARAM(VK_TAB), WPARAM(VK_RETURN),
                       WPARAM(VK_SPACE), WPARAM('A'), WPARAM(VK_F4)}) {
        PostMessageW(m_menu, WM_KEYDOWN, key, 1);
        // The value is a repeat count of 1 with the two top bits set, as Windows sends for a key
        // that was down and is now released.
        PostMessageW(m_menu, WM_KEYUP, key, 0xC0000001);
        // The condition is never true, so messages are pumped for the whole time limit, and a
        // delayed close would be noticed.
        PumpUntil([] { return false; }, 100);
        EXPECT_FALSE(Closed()) << key;
    }
    PostMessageW(m_menu, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    PumpPending();
    EXPECT_FALSE(Closed());
    PostMessageW(m_menu, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
    PumpPending();
    EXPECT_TRUE(FromMenu().empty());
    EXPECT_TRUE(IsWindowVisible(m_owner.GetHWND())) << "Escape closes the menu alone";
}

TEST_F(MenuTest, TheMenuIsATopmostShadowedToolWindowCutToItsInnerArea)
{
    ASSERT_TRUE(Open(L"setting.xml"));
    wchar_t className[64] = {};
    GetClassNameW(m_menu, className, 64);
    EXPECT_EQ(std::wstring(L"SettingsWnd"), className);
    EXPECT_TRUE(GetClassLongPtrW(m_menu, GCL_STYLE) & CS_DROPSHADOW);
    const LONG_PTR exStyle = GetWindowLongPtrW(m_menu, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_EQ(m_owner.GetHWND(), GetWindow(m_menu, GW_OWNER));

    RECT window;
    GetWindowRect(m_menu, &window);
    EXPECT_EQ(420, window.left);
    EXPECT_EQ(140, window.top);
    const int width = window.right - window.left, height = window.bottom - window.top;
    EXPECT_GT(width, 16);
    EXPECT_GT(height, 16);

    // GetWindowRgn copies into a region that must already exist, so an empty one is made first. It
    // returns ERROR if the window has no region.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, GetWindowRgn(m_menu, region));
    RECT box;
    GetRgnBox(region, &box);
    // The visible region is inset by 8 pixels on each side. For a menu 200 wide the box runs from
    // 8 to 192.
    EXPECT_EQ(8, box.left);
    EXPECT_EQ(8, box.top);
    EXPECT_EQ(width - 8, box.right);
    EXPECT_EQ(height - 8, box.bottom);
    EXPECT_TRUE(PtInRegion(region, width / 2, height / 2));
    EXPECT_FALSE(PtInRegion(region, 8, 8)) << "rounded corner";
    // Halfway down, x = 8 is inside and x = 7 outside, so the edge is straight there and just the
    // corner is cut away.
    EXPECT_TRUE(PtInRegion(region, 8, height / 2));
    EXPECT_FALSE(PtInRegion(region, 7, height / 2));
    DeleteObject(region);
}

TEST_F(MenuTest, AMenuOpensFromAHiddenOwner)
{
    ShowWindow(m_owner.GetHWND(), SW_HIDE);
    ASSERT_TRUE(Open(L"notify.xml"));
    EXPECT_TRUE(IsWindowVisible(m_menu));
    PostMessageW(m_menu, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
}

TEST_F(MenuTest, AMenuWhoseLayoutIsMissingIsEmptyAndClosesOnFocusLoss)
{
    // A missing layout does not make ShowMenu fail: it still returns 1 and gives a window, which
    // must remain closable.
    ASSERT_TRUE(Open(L"no such menu.xml"));
    EXPECT_TRUE(IsWindow(m_menu));
    SetForegroundWindow(m_owner.GetHWND());
    SetFocus(m_owner.GetHWND());
    EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
    EXPECT_TRUE(FromMenu().empty());
}

TEST_F(MenuTest, NothingOpensWithoutAnAnchorALayoutOrAWindow)
{
    // Starts as a non-null value to show that a failed call resets the handle to null.
    HWND menu = reinterpret_cast<HWND>(1);
    EXPECT_EQ(0, ShowMenu(nullptr, L"setting.xml", 0, 0, &menu));
    EXPECT_EQ(nullptr, menu);
    EXPECT_EQ(0, ShowMenu(m_anchor, nullptr, 0, 0));
    EXPECT_EQ(0, ShowMenu(m_anchor, L"", 0, 0));
    CButtonUI loose; // belongs to no window
    EXPECT_EQ(0, ShowMenu(&loose, L"setting.xml", 0, 0));
    // Also checks that no refused call left a menu window behind on this thread.
    EXPECT_TRUE(ThreadWindows(L"SettingsWnd").empty());
}
