#include "KitTestSupport.h"

#include <gtest/gtest.h>

// A window moved to a monitor of another density: the system suggests a rectangle and the window
// lays itself out there at the new scale, while code keeps reading layout units.
TEST(DisplayScale, DpiChangeTakesTheSuggestedRectangleAndScalesTheLayout)
{
    TestWindow window(LR"(<Window size="200,100" roundcorner="8,8" caption="0,0,0,24">
      <Font id="0" size="14" default="true"/>
      <VerticalLayout inset="10,10,10,10">
        <Label name="title" height="30" text="标题"/>
        <Button name="ok" float="true" pos="20,50,100,80" text="OK"/>
      </VerticalLayout></Window>)");
    ASSERT_TRUE(window.CreateShown());
    HWND hwnd = window.GetHWND();
    CPaintManagerUI& manager = window.Manager();
    const int dpi = manager.Scale().Dpi();
    manager.UpdateLayout();
    const RECT titleBefore = window.Find<CControlUI>(L"title")->GetPos();
    const int fontBefore = manager.GetFontHeight(manager.GetDefaultFont());
    const int deviceFontBefore = manager.Scale().ToDevice(fontBefore);

    // Twice the present density; the suggested rectangle is the window at twice its size.
    RECT window0;
    GetWindowRect(hwnd, &window0);
    RECT suggested = {window0.left + 7, window0.top + 5, window0.left + 7 + 400 * dpi / 96,
                      window0.top + 5 + 200 * dpi / 96};
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    PumpPending();
    manager.UpdateLayout();

    EXPECT_EQ(2 * dpi, manager.Scale().Dpi());
    RECT now;
    GetWindowRect(hwnd, &now);
    EXPECT_TRUE(EqualRect(&suggested, &now))
        << now.left << "," << now.top << "," << now.right << "," << now.bottom;

    // Code speaks layout units before and after; the window's pixels double.
    CControlUI* ok = window.Find<CControlUI>(L"ok");
    const RECT okPos = ok->GetPos();
    EXPECT_TRUE(EqualRect(&titleBefore, &window.Find<CControlUI>(L"title")->GetPos()));
    const RECT device = manager.DeviceRect(okPos);
    const RECT expected = {2 * okPos.left * dpi / 96, 2 * okPos.top * dpi / 96,
                           2 * okPos.right * dpi / 96, 2 * okPos.bottom * dpi / 96};
    EXPECT_TRUE(EqualRect(&expected, &device));
    EXPECT_EQ(24 * 2 * dpi / 96, manager.GetCaptionRect().bottom);
    EXPECT_EQ(8 * 2 * dpi / 96, manager.GetRoundCorner().cx);

    // The font was made again at the new size: the same height in layout units, twice the pixels.
    EXPECT_NEAR(fontBefore, manager.GetFontHeight(manager.GetDefaultFont()), 1);
    HDC dc = GetDC(hwnd);
    HGDIOBJ previous = SelectObject(dc, manager.GetDefaultFont());
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(hwnd, dc);
    EXPECT_NEAR(2 * deviceFontBefore, metrics.tmHeight, 2);

    // A click at the button's new centre in the window's pixels reaches it.
    int clicks = 0;
    window.onNotify = [&](TestWindow&, TNotifyUI& msg) {
        if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender == ok)
            ++clicks;
    };
    ClickAt(hwnd, POINT{(device.left + device.right) / 2, (device.top + device.bottom) / 2});
    EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }, 2000));
    // The old, unscaled centre is outside the button now.
    ClickAt(hwnd, POINT{(okPos.left + okPos.right) / 2 * dpi / 96,
                        (okPos.top + okPos.bottom) / 2 * dpi / 96});
    PumpPending();
    EXPECT_EQ(1, clicks);
    DestroyWindow(hwnd);
}
