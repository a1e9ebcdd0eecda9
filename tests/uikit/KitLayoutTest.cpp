/*
 * Checks layout, layout building, resources and timers against positions and values worked out by
 * hand. Most tests give layout text to a TestWindow, show it, call UpdateLayout so that pending
 * changes take effect at once, and read controls found by name. Two of the Builder tests run
 * CDialogBuilder on a bare paint manager with no window. The archive test changes settings that
 * are static in CPaintManagerUI, so it must put them back before it ends.
 */
#include "KitTestSupport.h"
#include "ZipFixture.h"

#include "Files.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Takes edges, not a size: Rect(10, 55, 110, 255) is 100 wide and 200 high.
RECT Rect(int l, int t, int r, int b)
{
    return RECT{l, t, r, b};
}

bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

std::string Show(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

} // namespace

TEST(Layout, FixedAndStretchingChildrenFillTheWindow)
{
    TestWindow window(
        LR"(<Window size="400,300"><VerticalLayout inset="10,10,10,10" childpadding="5">
        <Label name="top" height="40"/>
        <HorizontalLayout name="row" childpadding="4">
          <Button name="left" width="100"/><Control name="fill"/><Button name="right" width="50" height="20"/>
        </HorizontalLayout>
        <Label name="bottom" height="30" padding="20,0,20,0"/>
      </VerticalLayout></Window>)");
    ASSERT_TRUE(window.CreateShown());
    window.Manager().UpdateLayout();
    // The inset leaves 10 to 390 across and 10 to 290 down. Of those 280 pixels of height the
    // labels take 40 and 30 and two gaps take 10, so the row gets 200. Of its 380 pixels of width
    // the buttons take 150 and two gaps take 8, which leaves fill 222, from 114 to 336. A height
    // of its own keeps right at 20, and padding cuts 20 off each side of bottom.
    struct Case {
        const wchar_t* name;
        RECT expected;
    } cases[] = {
        {L"top", Rect(10, 10, 390, 50)},    {L"row", Rect(10, 55, 390, 255)},
        {L"left", Rect(10, 55, 110, 255)},  {L"fill", Rect(114, 55, 336, 255)},
        {L"right", Rect(340, 55, 390, 75)}, {L"bottom", Rect(30, 260, 370, 290)},
    };
    for (const Case& c : cases) {
        CControlUI* control = window.Find<CControlUI>(c.name);
        ASSERT_NE(nullptr, control);
        EXPECT_TRUE(Same(c.expected, control->GetPos()))
            << control->GetName().c_str()[0] << " " << Show(control->GetPos());
    }
    // Resizing the window lays it out again.
    SetWindowPos(window.GetHWND(), nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    window.Manager().UpdateLayout();
    // The stretching child takes all of the 100 extra pixels: its right edge goes from 336 to 436,
    // its left edge stays.
    EXPECT_TRUE(Same(Rect(114, 55, 436, 255), window.Find<CControlUI>(L"fill")->GetPos()));
    DestroyWindow(window.GetHWND());
}

TEST(Layout, FindControlByNameAndByPointWithFloatingChildren)
{
    TestWindow window(LR"(<Window size="300,200"><VerticalLayout>
        <HorizontalLayout name="row" height="100">
          <Button name="under" width="200"/>
          <Label name="badge" float="true" pos="150,10,190,40"/>
          <Label name="ghost" float="true" pos="10,10,60,40" mouse="false"/>
          <Button name="hidden" float="true" pos="100,60,140,90" visible="false"/>
        </HorizontalLayout>
        <Control name="rest"/>
      </VerticalLayout></Window>)");
    ASSERT_TRUE(window.CreateShown());
    // The row is 300 by 100 and under covers its left 200 pixels. The first three points each lie
    // inside both a floating child and under, so the answer turns on the mouse and visible
    // attributes, not on position alone.
    struct Case {
        POINT pt;
        const wchar_t* expected;
    } cases[] = {
        {{160, 20}, L"badge"}, // floating child over the stacked button
        {{20, 20}, L"under"},  // mouse="false": the click goes through
        {{120, 70}, L"under"}, // hidden controls are never found
        {{250, 50}, L"row"},   // empty part of the row
        {{250, 150}, L"rest"},
    };
    for (const Case& c : cases) {
        CControlUI* found = window.Manager().FindControl(c.pt);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(std::wstring(c.expected), std::wstring(found->GetName()))
            << c.pt.x << "," << c.pt.y;
    }
    // A miss gives null, not the root or the nearest control. Lookup by name still finds the
    // invisible button that lookup by point passes over.
    EXPECT_EQ(nullptr, window.Manager().FindControl(POINT{400, 400}));
    EXPECT_EQ(nullptr, window.Manager().FindControl(L"missing"));
    EXPECT_NE(nullptr, window.Manager().FindControl(L"hidden"));

    // SetPos on a floating control moves it inside its container, and keeps it there.
    CControlUI* badge = window.Find<CControlUI>(L"badge");
    // This rectangle lies wholly inside the 300 by 100 row, so it must be kept exactly. The layout
    // pass that follows must not bring back the place given by the pos attribute.
    badge->SetPos(Rect(60, 0, 160, 45));
    window.Manager().UpdateLayout();
    EXPECT_TRUE(Same(Rect(60, 0, 160, 45), badge->GetPos()));
    DestroyWindow(window.GetHWND());
}

TEST(Layout, ScrollRangeFollowsTheContent)
{
    TestWindow window(LR"(<Window size="200,220"><VerticalLayout>
        <VerticalLayout name="list" height="200" inset="0,0,0,0" vscrollbar="true" childpadding="10"
                        vscrollbarstyle="width=&quot;10&quot; showbutton1=&quot;false&quot; showbutton2=&quot;false&quot;"/>
      </VerticalLayout></Window>)");
    ASSERT_TRUE(window.CreateShown());
    auto* list = window.Find<CVerticalLayoutUI>(L"list");
    // Ten rows of 50 and nine gaps of 10 make 590 pixels of content in a list 200 high, which
    // leaves 390 to scroll.
    for (int i = 0; i < 10; ++i) {
        auto* row = new CLabelUI;
        row->SetName((L"row" + std::to_wstring(i)).c_str());
        row->SetFixedHeight(50);
        list->Add(row);
    }
    window.Manager().UpdateLayout();
    CScrollBarUI* bar = list->GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(10 * 50 + 9 * 10 - 200, list->GetScrollRange().cy);
    EXPECT_EQ(190, list->GetItemAt(0)->GetPos().right); // the 10-pixel bar takes its room
    EXPECT_TRUE(Same(Rect(190, 0, 200, 200), bar->GetPos()));

    // One line is 30 pixels. The rows move together with the position: no UpdateLayout is needed
    // before reading them.
    list->LineDown();
    EXPECT_EQ(30, list->GetScrollPos().cy);
    EXPECT_EQ(-30, list->GetItemAt(0)->GetPos().top);
    // A position past the end is cut back to 390. The last row then ends at 590 - 390 = 200, the
    // list's lower edge.
    list->SetScrollPos(SIZE{0, 10000});
    EXPECT_EQ(390, list->GetScrollPos().cy);
    EXPECT_EQ(200, list->GetItemAt(9)->GetPos().bottom);

    // The wheel over the list scrolls it up again.
    POINT screen = {50, 100};
    // WM_MOUSEWHEEL carries screen coordinates, unlike the mouse button messages, so the point is
    // converted first. One positive WHEEL_DELTA is a notch upwards, here worth 30 pixels: 390
    // becomes 360. SendMessageW returns after the message is handled, so nothing has to be pumped.
    ClientToScreen(window.GetHWND(), &screen);
    SendMessageW(window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                 MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(360, list->GetScrollPos().cy);

    // Less content: the position stays within the new range; no overflow: no bar.
    while (list->GetCount() > 5)
        list->RemoveAt(list->GetCount() - 1);
    window.Manager().UpdateLayout();
    // Five rows take 290 pixels, so the range shrinks to 90 and the old position of 360 comes down
    // to it.
    EXPECT_EQ(5 * 50 + 4 * 10 - 200, list->GetScrollRange().cy);
    EXPECT_EQ(90, list->GetScrollPos().cy);
    while (list->GetCount() > 2)
        list->RemoveAt(list->GetCount() - 1);
    // Two rows need only 110 of the 200 pixels. The bar is hidden but not deleted, so the pointer
    // can still be read, and the rows get its 10 pixels back.
    window.Manager().UpdateLayout();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(0, list->GetScrollPos().cy);
    EXPECT_EQ(0, list->GetItemAt(0)->GetPos().top);
    EXPECT_EQ(200, list->GetItemAt(0)->GetPos().right);
    DestroyWindow(window.GetHWND());
}

TEST(Layout, RowsCopiedFromATemplateAreIndependent)
{
    TestWindow window(LR"(<Window size="300,200"><VerticalLayout name="list">
        <HorizontalLayout name="layout" height="30" bkcolor="#FF101010"><Label name="cell" width="40" text="t"/></HorizontalLayout>
      </VerticalLayout></Window>)");
    ASSERT_TRUE(window.CreateShown());
    auto* templ = window.Find<CHorizontalLayoutUI>(L"layout");
    // The first copy never joins a container, so the unique_ptr has to free it. The second is a
    // copy of that copy, and the list takes it over.
    std::unique_ptr<CHorizontalLayoutUI> copy(new CHorizontalLayoutUI(*templ));
    auto* list = window.Find<CVerticalLayoutUI>(L"list");
    CHorizontalLayoutUI* second = new CHorizontalLayoutUI(*copy);
    second->SetName(L"layout2");
    ASSERT_TRUE(list->Add(second));
    window.Manager().UpdateLayout();
    EXPECT_EQ(2, list->GetCount());
    // It starts right below the template, which is 30 high. Its label must be a new control, or
    // two rows would hold the same child.
    EXPECT_EQ(30, second->GetPos().top);
    EXPECT_EQ(1, second->GetCount());
    EXPECT_NE(templ->GetItemAt(0), second->GetItemAt(0));
    EXPECT_EQ(0xFF101010u, second->GetBkColor());
    // The template copy belongs to no window; the added copy's children were registered.
    EXPECT_EQ(nullptr, copy->GetManager());
    EXPECT_EQ(&window.Manager(), second->GetItemAt(0)->GetManager());
    DestroyWindow(window.GetHWND());
}

TEST(Builder, MalformedOrMissingLayoutsGiveNothing)
{
    const wchar_t* const bad[] = {
        L"<Window><VerticalLayout></Window>",
        L"<Window size=\"1,1\"><Font id=\"0\"/></Window>",
        L"<Unknown/>",
        L"no-such-layout.xml",
        L"",
    };
    for (const wchar_t* layout : bad) {
        // A new builder for each entry, so that an error message left by an earlier one cannot
        // satisfy the check.
        CDialogBuilder builder;
        CPaintManagerUI manager;
        EXPECT_EQ(nullptr, builder.Create(layout, nullptr, &manager)) << layout;
        EXPECT_FALSE(builder.GetLastErrorMessage().empty()) << layout;
    }
}

TEST(Builder, UnknownClassesGoToTheCallbackAndAreSkippedWhenRefused)
{
    // Returning null refuses a class. The recorded names also show that built-in ones, such as
    // Label here, are not asked about.
    struct Callback : IDialogBuilderCallback {
        std::vector<std::wstring> asked;
        CControlUI* CreateControl(LPCTSTR pstrClass) override
        {
            asked.push_back(pstrClass);
            return std::wstring(pstrClass) == L"CustomVerticalLayout" ? new CVerticalLayoutUI
                                                                      : nullptr;
        }
    } callback;
    // Declared before root, so the manager outlives the controls built with it.
    CPaintManagerUI manager;
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.Create(LR"(<Window><VerticalLayout>
        <CustomVerticalLayout name="custom"><Label name="inside"/></CustomVerticalLayout>
        <Gadget name="gadget"><Label name="lost"/></Gadget>
        <Label name="after" text="ok"/>
      </VerticalLayout></Window>)",
                                                    &callback, &manager));
    ASSERT_NE(nullptr, root);
    // The refused Gadget takes its own label with it, and building goes on with the next sibling:
    // custom and after remain.
    EXPECT_EQ((std::vector<std::wstring>{L"CustomVerticalLayout", L"Gadget"}), callback.asked);
    auto* body = static_cast<CContainerUI*>(root->GetInterface(L"Container"));
    ASSERT_EQ(2, body->GetCount());
    EXPECT_EQ(L"custom", body->GetItemAt(0)->GetName());
    EXPECT_EQ(
        1, static_cast<CContainerUI*>(body->GetItemAt(0)->GetInterface(L"Container"))->GetCount());
    EXPECT_EQ(L"after", body->GetItemAt(1)->GetName());
}

TEST(Builder, WindowWithBrokenLayoutIsEmptyButUsable)
{
    // The text breaks off inside a tag, so there is no control tree. The window must still be
    // created, wide enough to see and with a system menu to close it.
    TestWindow window(L"<Window><Label");
    ASSERT_TRUE(window.CreateShown());
    EXPECT_FALSE(window.Skinned());
    EXPECT_EQ(nullptr, window.Manager().GetRoot());
    RECT rect;
    GetWindowRect(window.GetHWND(), &rect);
    EXPECT_GE(rect.right - rect.left, 300);
    EXPECT_NE(0, GetWindowLongPtrW(window.GetHWND(), GWL_STYLE) & WS_SYSMENU);
    UpdateWindow(window.GetHWND());
    window.Close();
    // Close only posts its message, so the window goes while messages are pumped, not during the
    // call.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window.GetHWND()); }));
}

TEST(Builder, AbsurdSizesGiveAHarmlessWindow)
{
    // 2147483647 is the largest 32-bit int, so adding any positive gap to it would overflow; other
    // values are negative. No resulting size is checked, only that creating, laying out and
    // painting get through.
    TestWindow window(
        LR"(<Window size="99999999,99999999" roundcorner="-5,99999"><VerticalLayout inset="-100,-100,-100,-100">
        <Label name="huge" height="2147483647" width="-20" text="大"/><Control height="99999"/></VerticalLayout></Window>)");
    ASSERT_TRUE(window.CreateShown());
    UpdateWindow(window.GetHWND());
    PumpPending();
    EXPECT_NE(nullptr, window.Find<CControlUI>(L"huge"));
    DestroyWindow(window.GetHWND());
}

TEST(Resources, LayoutsAndPicturesComeFromTheArchive)
{
    TempFolder folder;
    const std::string png = ReadFileBytes(TestProgramFolder() + L"\\uikit-test-assets\\logo.png");
    const std::string jpg = ReadFileBytes(TestProgramFolder() + L"\\uikit-test-assets\\photo.jpg");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpg.empty());
    const std::string layout =
        "<Window size=\"120,80\"><VerticalLayout name=\"body\" bkimage=\"images/Red.png\">"
        "<Label name=\"title\" text=\"\xE4\xB8\xAD\xE6\x96\x87\"/></VerticalLayout></Window>";
    ASSERT_TRUE(WriteFileBytes(folder / L"test.ui", MakeZip({{"main.xml", layout},
                                                             {"images/red.png", png},
                                                             {"photo.jpg", jpg},
                                                             {"broken.png", "not a picture"}})));
    // The archive is given by its bare name, which is looked up in the folder set just before.
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    CPaintManagerUI::SetResourceZip(L"test.ui", false);

    TestWindow window(L"main.xml");
    ASSERT_TRUE(window.CreateShown());
    ASSERT_TRUE(window.Skinned());
    ASSERT_NE(nullptr, window.Find<CLabelUI>(L"title"));
    EXPECT_EQ(L"中文", window.Find<CLabelUI>(L"title")->GetText());
    RECT client;
    GetClientRect(window.GetHWND(), &client);
    EXPECT_EQ(120, client.right);
    // Lookup ignores case and accepts a backslash for a slash. Undecodable data gives null, just
    // as an absent name does.
    EXPECT_NE(nullptr, window.Manager().GetImage(L"IMAGES\\red.png"));
    EXPECT_NE(nullptr, window.Manager().GetImage(L"photo.jpg"));
    EXPECT_EQ(nullptr, window.Manager().GetImage(L"broken.png"));
    EXPECT_EQ(nullptr, window.Manager().GetImage(L"missing.png"));
    // Absolute paths are files on disk, whatever the archive holds.
    ASSERT_TRUE(WriteFileBytes(folder / L"shot.jpg", jpg));
    EXPECT_NE(nullptr, window.Manager().GetImage(folder / L"shot.jpg"));
    DestroyWindow(window.GetHWND());

    // A missing archive: an empty window, not a failure.
    CPaintManagerUI::SetResourceZip(L"missing.ui", false);
    TestWindow empty(L"main.xml");
    ASSERT_TRUE(empty.CreateShown());
    EXPECT_FALSE(empty.Skinned());
    DestroyWindow(empty.GetHWND());
    // Without this, later tests in the same program would keep looking in a folder that is only
    // temporary.
    CPaintManagerUI::SetResourceZip(L"", false);
    CPaintManagerUI::SetResourcePath(L"");
}

TEST(Timers, ControlTimersReachTheirControlUntilKilled)
{
    struct Ticker : CControlUI {
        std::vector<WPARAM> ticks;
        void DoEvent(TEventUI& event) override
        {
            if (event.Type == UIEVENT_TIMER)
                ticks.push_back(event.wParam);
        }
    };
    TestWindow window(LR"(<Window size="100,100"><VerticalLayout name="body"/></Window>)");
    ASSERT_TRUE(window.CreateShown());
    auto* ticker = new Ticker;
    window.Find<CContainerUI>(L"body")->Add(ticker);
    ASSERT_TRUE(window.Manager().SetTimer(ticker, 7, 10));
    EXPECT_TRUE(PumpUntil([&] { return ticker->ticks.size() >= 2; }));
    EXPECT_EQ(7u, ticker->ticks[0]);
    // Removing the control ends its timers: nothing reaches the freed control.
    window.Find<CContainerUI>(L"body")->Remove(ticker);
    // The condition never holds, so this pumps for the whole timeout and gives a timer left
    // running the chance to fire. The ticker pointer is dangling by now and must not be read.
    PumpUntil([] { return false; }, 100);
    DestroyWindow(window.GetHWND());
}

TEST(Builder, DefaultAttributesComeFirstAndReachScrollBars)
{
    TestWindow window(LR"(<Window size="200,200">
        <Default name="VScrollBar" value="width=&quot;12&quot; showbutton1=&quot;false&quot;"/>
        <Default name="Label" value="textcolor=&quot;#FF112233&quot; height=&quot;20&quot;"/>
        <HorizontalLayout>
          <VerticalLayout name="plain" vscrollbar="true"/>
          <VerticalLayout name="styled" vscrollbarstyle="width=&quot;10&quot;"/>
          <Label name="own" textcolor="#FF445566"/>
        </HorizontalLayout></Window>)");
    ASSERT_TRUE(window.CreateShown());
    auto* plain = window.Find<CContainerUI>(L"plain");
    auto* styled = window.Find<CContainerUI>(L"styled");
    ASSERT_NE(nullptr, plain->GetVerticalScrollBar());
    ASSERT_NE(nullptr, styled->GetVerticalScrollBar());
    // The plain list takes its width of 12 from the Default element. The styled one replaces just
    // the width, with 10, and still gets showbutton1 from the default: the two are merged
    // attribute by attribute.
    EXPECT_EQ(12, plain->GetVerticalScrollBar()->GetFixedWidth());
    EXPECT_FALSE(plain->GetVerticalScrollBar()->GetShowButton1());
    EXPECT_EQ(10, styled->GetVerticalScrollBar()->GetFixedWidth());
    EXPECT_FALSE(styled->GetVerticalScrollBar()->GetShowButton1());
    auto* own = window.Find<CLabelUI>(L"own");
    EXPECT_EQ(0xFF445566u, own->GetTextColor());
    EXPECT_EQ(20, own->GetFixedHeight());
    DestroyWindow(window.GetHWND());
}
