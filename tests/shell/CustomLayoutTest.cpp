/*
 * Tests a vertical layout that reports its scrolling to the window, and the builder callback that
 * creates it from its name in the XML. The scrolling tests build a real window around a 120-pixel
 * list of 40-pixel rows, so each expected range is the number of rows times 40, less 120. Changes
 * to the rows take effect in the numbers only after the manager's UpdateLayout, which is why it is
 * called before the values are read.
 */
#include "CCustomVerticalLayoutUI.h"
#include "CDialogBuilderCallback.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A window with a scrolling custom layout of 40-pixel rows in a 120-pixel view.
std::wstring ScrollingLayout(int rows)
{
    std::wstring layout = LR"(<Window size="200,140"><VerticalLayout>
        <CustomVerticalLayout name="list" height="120" vscrollbar="true" vscrollbarstyle="width='10'">)";
    for (int i = 0; i < rows; ++i)
        layout += L"<Control height=\"40\"/>";
    layout += L"</CustomVerticalLayout><Control/></VerticalLayout></Window>";
    return layout;
}

// The constructor does not assert: a failed creation shows in created and a missing list in a null
// pointer, and the tests check these before they go on.
struct ScrollingWindow {
    explicit ScrollingWindow(int rows) : window(ScrollingLayout(rows))
    {
        created = window.CreateAt(100, 100) != nullptr;
        list = static_cast<CCustomVerticalLayoutUI*>(window.Manager().FindControl(L"list"));
        window.Manager().UpdateLayout();
    }
    // The native window is destroyed while the PlainWindow member still exists, since members are
    // destroyed after this body.
    ~ScrollingWindow() { DestroyWindow(window.GetHWND()); }

    PlainWindow window;
    bool created = false;
    CCustomVerticalLayoutUI* list = nullptr;
};

} // namespace

TEST(DialogBuilderCallback, CreatesTheCustomLayoutAndRefusesOtherNames)
{
    CDialogBuilderCallback callback;
    // The caller owns what CreateControl returns, hence the unique_ptr.
    std::unique_ptr<CControlUI> custom(callback.CreateControl(L"CustomVerticalLayout"));
    ASSERT_NE(nullptr, custom);
    EXPECT_NE(nullptr, custom->GetInterface(L"CustomVerticalLayout"));
    // The layout also answers to the name of its base kind, so code that asks for a VerticalLayout
    // keeps working with it.
    EXPECT_NE(nullptr, custom->GetInterface(L"VerticalLayout"));
    EXPECT_EQ(nullptr, callback.CreateControl(L"CustomHorizontalLayout"));
    // Names are matched with case, and a null name is refused like an unknown one.
    EXPECT_EQ(nullptr, callback.CreateControl(L"customverticallayout"));
    EXPECT_EQ(nullptr, callback.CreateControl(nullptr));

    CPaintManagerUI manager;
    CDialogBuilder builder;
    CControlUI* root =
        builder.Create(L"<VerticalLayout><CustomVerticalLayout name=\"a\"/><Unknown name=\"b\"/>"
                       L"</VerticalLayout>",
                       &callback, &manager);
    ASSERT_TRUE(manager.AttachDialog(root));
    ASSERT_NE(nullptr, manager.FindControl(L"a"));
    EXPECT_NE(nullptr, manager.FindControl(L"a")->GetInterface(L"CustomVerticalLayout"));
    // An element that nobody can create is left out, and the rest of the tree is still built.
    EXPECT_EQ(nullptr, manager.FindControl(L"b"));
}

TEST(CustomVerticalLayout, TellsItsWindowTheNewPositionBeforeItScrolls)
{
    ScrollingWindow w(6); // 240 pixels of rows in a 120-pixel view
    ASSERT_TRUE(w.created);
    ASSERT_NE(nullptr, w.list);
    ASSERT_EQ(120, w.list->GetScrollRange().cy);

    struct Seen {
        WPARAM wParam;
        LPARAM lParam;
        int positionThen;
    };
    std::vector<Seen> seen;
    // The position is read inside the handler, because only there can the order of message and
    // movement be seen.
    w.window.onMessage = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == kLayoutScrolledMessage)
            seen.push_back({wParam, lParam, w.list->GetScrollPos().cy});
    };
    w.list->SetScrollPos(SIZE{0, 50});
    ASSERT_EQ(1u, seen.size());
    // The message carries the new position in wParam, 50, while the list itself still stands at 0.
    EXPECT_EQ(50u, seen[0].wParam);
    EXPECT_EQ(0, seen[0].lParam);
    EXPECT_EQ(0, seen[0].positionThen) << "the window hears of it before the content moves";
    EXPECT_EQ(50, w.list->GetScrollPos().cy);

    // The wheel scrolls through the same path: one line down.
    seen.clear();
    RECT rect = w.list->GetPos();
    POINT inside = {rect.left + 20, rect.top + 20};
    // WM_MOUSEWHEEL carries screen coordinates, so the point inside the list has to be converted
    // first. A negative delta turns the wheel down.
    ClientToScreen(w.window.GetHWND(), &inside);
    SendMessageW(w.window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA),
                 MAKELPARAM(inside.x, inside.y));
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(50, seen[0].positionThen);
    // The size of a wheel step is left open: the test asks only that it goes down and that the
    // announced position is the one reached.
    EXPECT_GT(static_cast<int>(seen[0].wParam), 50);
    EXPECT_EQ(static_cast<int>(seen[0].wParam), w.list->GetScrollPos().cy);
}

TEST(CustomVerticalLayout, TheScrollBarFollowsTheContent)
{
    ScrollingWindow w(2); // fits: no bar
    ASSERT_TRUE(w.created);
    CScrollBarUI* bar = w.list->GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_FALSE(bar->IsVisible());

    // Lays the rows out once after all of them are added, so the checks that follow see the
    // finished range.
    auto addRows = [&](int count) {
        for (int i = 0; i < count; ++i) {
            auto* row = new CControlUI;
            row->SetFixedHeight(40);
            w.list->Add(row);
        }
        w.window.Manager().UpdateLayout();
    };
    addRows(2); // 160 in 120: the bar appears at the top
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(40, bar->GetScrollRange());
    EXPECT_EQ(0, bar->GetScrollPos());
    // The 10 is the bar's width from the vscrollbarstyle attribute in ScrollingLayout.
    EXPECT_EQ(w.list->GetPos().right - 10, bar->GetPos().left) << "the bar sits at the right edge";

    w.list->SetScrollPos(SIZE{0, 40});
    // Seven rows make 280 pixels, so the range grows to 160 while the position stays at 40.
    addRows(3); // rows added later stay reachable
    EXPECT_EQ(160, bar->GetScrollRange());
    EXPECT_EQ(40, bar->GetScrollPos());
    w.list->SetScrollPos(SIZE{0, 160});
    EXPECT_EQ(160, w.list->GetScrollPos().cy);
    CControlUI* last = w.list->GetItemAt(w.list->GetCount() - 1);
    EXPECT_EQ(w.list->GetPos().bottom, last->GetPos().bottom)
        << "the last row can be scrolled into view";

    // Rows removed: the position follows the smaller range.
    w.list->RemoveAt(w.list->GetCount() - 1);
    // Five rows remain, 200 pixels, so the range shrinks to 80 and the old position of 160 has to
    // come down to 80.
    w.list->RemoveAt(w.list->GetCount() - 1);
    w.window.Manager().UpdateLayout();
    EXPECT_EQ(80, bar->GetScrollRange());
    EXPECT_EQ(80, bar->GetScrollPos());

    // Content that fits again: the bar goes and the rows start at the top.
    while (w.list->GetCount() > 2)
        w.list->RemoveAt(w.list->GetCount() - 1);
    w.window.Manager().UpdateLayout();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(0, bar->GetScrollRange());
    // The first row level with the list's top proves that no old scroll offset is left in the
    // positions.
    EXPECT_EQ(w.list->GetPos().top, w.list->GetItemAt(0)->GetPos().top);
}
