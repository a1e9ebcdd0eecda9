// Shows one kit window in a process that declares per-monitor awareness, as the companion does,
// and writes what it measured to the file named by its argument, one "key numbers..." per line:
//   dpi D                       the window's dots per inch
//   window W H                  the window's size in its pixels
//   layoutpos L T R B           the button's position as code reads it
//   bounds L T R B              the button's accessible bounds, relative to the client corner
//   clicked N                   1 when a click at the button's scaled centre reached it
//   ink T B                     rows of the label's drawn text (client pixels)

#include "ScreenPixels.h"
#include "UIlib.h"
#include "UiProbe.h"
#include "WindowDriver.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const wchar_t* const kLayout = LR"(<Window size="300,200" caption="0,0,0,30">
  <Font id="0" size="20" default="true"/>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Label name="title" height="40" text="田田" textcolor="#FF000000" bkcolor="#FFFFFFFF"/>
    <Button name="ok" float="true" pos="101,61,181,91" text="OK" bkcolor="#FFE0E0E0"/>
  </VerticalLayout></Window>)";

class ProbeWindow : public WindowImplBase {
  public:
    int clicks = 0;

  protected:
    LPCTSTR GetWindowClassName() const override { return L"OrvaneDpiProbe"; }
    CDuiString GetSkinFile() override { return kLayout; }
    void Notify(TNotifyUI& msg) override
    {
        if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender && msg.pSender->GetName() == L"ok")
            ++clicks;
        WindowImplBase::Notify(msg);
    }
};

// The first and last rows of the client area's rectangle `area` that hold dark pixels.
bool InkRows(HWND window, const RECT& area, int& top, int& bottom)
{
    const PixelCapture client = CaptureClientArea(window);
    top = -1;
    bottom = -1;
    for (int y = std::max(0L, area.top); y < std::min<long>(client.height, area.bottom); ++y)
        for (int x = std::max(0L, area.left); x < std::min<long>(client.width, area.right); ++x) {
            const std::uint32_t c = client.At(x, y);
            if (RedOf(c) < 128 && GreenOf(c) < 128 && BlueOf(c) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    return top >= 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    CPaintManagerUI::DeclarePerMonitorDpiAwareness();
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    ComApartment com;
    ProbeWindow window;
    HWND hwnd = window.Create(nullptr, L"dpi probe", WS_POPUP | WS_VISIBLE, 0, 50, 50, 100, 100);
    if (!hwnd)
        return 3;
    window.ShowWindow(true);
    PumpUntil([] { return false; }, 300);

    FILE* out = _wfopen(argv[1], L"w");
    if (!out)
        return 4;
    CPaintManagerUI& manager = window.GetPaintManager();
    fprintf(out, "dpi %d\n", manager.Scale().Dpi());
    RECT rect;
    GetWindowRect(hwnd, &rect);
    fprintf(out, "window %ld %ld\n", rect.right - rect.left, rect.bottom - rect.top);
    CControlUI* ok = manager.FindControl(L"ok");
    if (ok) {
        const RECT pos = ok->GetPos();
        fprintf(out, "layoutpos %ld %ld %ld %ld\n", pos.left, pos.top, pos.right, pos.bottom);
    }
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    UiProbe probe(hwnd);
    UiControlInfo info;
    if (probe.Find(L"ok", info)) {
        const RECT b = info.bounds;
        fprintf(out, "bounds %ld %ld %ld %ld\n", b.left - origin.x, b.top - origin.y,
                b.right - origin.x, b.bottom - origin.y);
        ClickAt(hwnd, ClientCentre(hwnd, b));
        PumpUntil([&] { return window.clicks > 0; }, 2000);
    }
    fprintf(out, "clicked %d\n", window.clicks);
    CControlUI* title = manager.FindControl(L"title");
    int top = 0, bottom = 0;
    if (title && InkRows(hwnd, manager.DeviceRect(title->GetPos()), top, bottom))
        fprintf(out, "ink %d %d\n", top, bottom);
    fclose(out);
    DestroyWindow(hwnd);
    return 0;
}
