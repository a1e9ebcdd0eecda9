#include "KitTestSupport.h"
#include "ZipFixture.h"

#include "Files.h"
#include "ScreenPixels.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A 24-bit bitmap file: the left half one colour, the right half another.
std::string TwoColourBmp(int width, int height, COLORREF left, COLORREF right)
{
    const int stride = (width * 3 + 3) & ~3;
    std::string bytes(54 + stride * height, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = x < width / 2 ? left : right;
            char* pixel = &bytes[54 + y * stride + x * 3];
            pixel[0] = static_cast<char>(GetBValue(c));
            pixel[1] = static_cast<char>(GetGValue(c));
            pixel[2] = static_cast<char>(GetRValue(c));
        }
    return bytes;
}

} // namespace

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

// The skin's art comes at 1x, 1.5x and 2x; a window draws the one nearest its scale, with source
// rectangles given in 1x pixels, and falls back to another scale when one is missing.
TEST(DisplayScale, PicturesComeFromTheArtNearestTheWindowScale)
{
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255),
                   yellow = RGB(255, 255, 0), cyan = RGB(0, 255, 255), magenta = RGB(255, 0, 255);
    TempFolder folder;
    const std::string layout =
        "<Window size=\"100,60\"><VerticalLayout bkcolor=\"#FFFFFFFF\">"
        "<Control name=\"pic\" float=\"true\" pos=\"0,0,40,20\" bkimage=\"pic.bmp\"/>"
        "<Control name=\"half\" float=\"true\" pos=\"50,0,90,20\" "
        "bkimage=\"file='pic.bmp' source='10,0,20,10'\"/>"
        "<Control name=\"only\" float=\"true\" pos=\"0,30,40,50\" bkimage=\"only.bmp\"/>"
        "</VerticalLayout></Window>";
    ASSERT_TRUE(WriteFileBytes(folder / L"dpi.ui",
                               MakeZip({{"main.xml", layout},
                                        {"pic.bmp", TwoColourBmp(20, 10, red, yellow)},
                                        {"pic@1.5x.bmp", TwoColourBmp(30, 15, green, green)},
                                        {"pic@2x.bmp", TwoColourBmp(40, 20, blue, cyan)},
                                        {"only.bmp", TwoColourBmp(20, 10, magenta, magenta)}})));
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    CPaintManagerUI::SetResourceZip(L"dpi.ui", false);

    struct Case {
        int dpi;
        COLORREF whole; // left part of "pic"
        COLORREF right; // "half": the right half of the 1x art, wherever it comes from
    } cases[] = {{96, red, yellow}, {144, green, green}, {192, blue, cyan}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        TestWindow window(L"main.xml");
        ASSERT_TRUE(window.CreateShown());
        HWND hwnd = window.GetHWND();
        CPaintManagerUI& manager = window.Manager();
        manager.SetDpi(c.dpi);
        const SIZE size = manager.GetInitSize();
        SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpPending();
        auto pixelAt = [&](const wchar_t* name, int layoutX, int layoutY) {
            const RECT pos = window.Find<CControlUI>(name)->GetPos();
            return CaptureClientArea(hwnd).ColorRefAt(manager.Scale().ToDevice(pos.left + layoutX),
                                                      manager.Scale().ToDevice(pos.top + layoutY));
        };
        EXPECT_EQ(c.whole, pixelAt(L"pic", 5, 10));
        EXPECT_EQ(c.right, pixelAt(L"half", 20, 10));
        // Only a 1x picture: drawn at the window's scale, filling the whole control.
        EXPECT_EQ(magenta, pixelAt(L"only", 38, 18));
        DestroyWindow(hwnd);
    }
    CPaintManagerUI::SetResourceZip(L"", false);
    CPaintManagerUI::SetResourcePath(L"");
}

namespace {

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

} // namespace

// A large window is painted through an off-screen strip, band by band: at every scale every row
// of a column shows its colour (no seam, no band shifted or left out), the window's base colour
// lies under a translucent colour and where nothing is drawn, and a later update of part of the
// window, starting mid-way, lands in its place.
TEST(DisplayScale, EveryRowOfATallWindowIsPaintedInItsPlace)
{
    const std::wstring layout = LR"(<Window size="1000,420"><HorizontalLayout>
        <VerticalLayout width="100">
          <Control name="upper" height="130" bkcolor="#FFFF0000"/>
          <Control name="lower" bkcolor="#FFFF0000"/>
        </VerticalLayout>
        <Control width="100" bkcolor="#800000FF"/>
        <Control/>
      </HorizontalLayout></Window>)";
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 160, 0);
    const COLORREF base = GetSysColor(COLOR_WINDOW);
    const COLORREF blended = RGB(GetRValue(base) * 127 / 255, GetGValue(base) * 127 / 255,
                                 (GetBValue(base) * 127 + 255 * 128) / 255);
    for (int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        TestWindow window(layout);
        ASSERT_TRUE(window.CreateShown());
        HWND hwnd = window.GetHWND();
        CPaintManagerUI& manager = window.Manager();
        manager.SetDpi(dpi);
        const SIZE size = manager.GetInitSize();
        SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpPending();
        const DpiScale& scale = manager.Scale();
        const int redX = scale.ToDevice(50), blueX = scale.ToDevice(150),
                  plainX = scale.ToDevice(500);
        {
            const PixelCapture pixels = CaptureClientArea(hwnd);
            ASSERT_EQ(scale.ToDevice(420), pixels.height);
            int wrong = 0;
            for (int y = 0; y < pixels.height; ++y) {
                wrong += pixels.ColorRefAt(redX, y) != red;
                wrong += !Near(pixels.ColorRefAt(blueX, y), blended, 3);
                wrong += pixels.ColorRefAt(plainX, y) != base;
            }
            EXPECT_EQ(0, wrong) << "first row: " << std::hex << pixels.ColorRefAt(redX, 0) << " "
                                << pixels.ColorRefAt(blueX, 0) << " "
                                << pixels.ColorRefAt(plainX, 0);
        }

        // Only the lower part changes: the update starts below the window's top.
        window.Find<CControlUI>(L"lower")->SetBkColor(0xFF00A000);
        UpdateWindow(hwnd);
        PumpPending();
        const PixelCapture pixels = CaptureClientArea(hwnd);
        const int split = scale.ToDevice(130);
        int wrong = 0;
        for (int y = 0; y < pixels.height; ++y)
            wrong += pixels.ColorRefAt(redX, y) != (y < split ? red : green);
        EXPECT_EQ(0, wrong);
        DestroyWindow(hwnd);
    }
}
