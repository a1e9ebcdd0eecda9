// Pictures of the skinned windows for the documentation (docs/skin): every message box kind,
// the About window, both popup menus and a preview of every other layout. Run under Wine with a
// display (skin/tools/screenshots.sh); each window is shown, painted, copied from the screen and
// saved as a PNG named after it in the folder given on the command line.

#include "ScreenPixels.h"
#include "UiProbe.h"
#include "CAboutWnd.h"
#include "CBaseWnd.h"
#include "CDialogBuilderCallback.h"
#include "CSettingsWnd.h"
#include "ShowMessageBox.h"
#include "UIlib.h"
#include "WindowDriver.h"

#include <objidl.h>
// GDI+ needs min and max, which NOMINMAX hides.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
} // namespace Gdiplus
#include <gdiplus.h>

#include <cstdio>
#include <string>

namespace {

// Set from the command line before the first Capture, which builds its paths from it.
std::wstring g_folder;
// Counts the pictures that could not be made. A failure does not stop the run; it only turns the
// exit code into 1 at the end.
int g_failures = 0;

// The PNG encoder of GDI+.
const CLSID kPngEncoder = {
    0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// Copies a screen rectangle into "<folder>\<name>.png".
void Capture(const RECT& area, const std::wstring& name)
{
    // The condition is never true, so the wait ends by its limit and not early.
    PumpUntil([] { return false; }, 300); // painting settles
    // The bitmap below reads these pixels in place without copying them, so the capture has to
    // outlive it. Rows are packed at width * 4 bytes, which is the stride passed along.
    PixelCapture shot = CaptureScreen(area);
    bool saved = false;
    // An empty capture skips the saving, leaves saved false and is counted as a failure like a
    // file that could not be written.
    if (!shot.Empty()) {
        // 0x00RRGGBB words are the 32-bit RGB layout GDI+ reads.
        Gdiplus::Bitmap picture(shot.width, shot.height, shot.width * 4, PixelFormat32bppRGB,
                                reinterpret_cast<BYTE*>(shot.pixels.data()));
        const std::wstring path = g_folder + L"\\" + name + L".png";
        saved = picture.Save(path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
    }
    std::printf("%s %ls\n", saved ? "saved" : "FAILED", name.c_str());
    g_failures += saved ? 0 : 1;
}

RECT Grow(RECT rect, int by)
{
    // Works on its own copy, so the caller's rectangle keeps its size. With 12, an edge pair of
    // 100 and 200 becomes 88 and 212, which lets a strip of backdrop show around the window.
    InflateRect(&rect, by, by);
    return rect;
}

// A dark backdrop behind the pictures, so that the windows' edges and shapes show.
HWND Backdrop()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    // The window class takes over this brush; the system deletes it when the class is
    // unregistered, so it must not be deleted here.
    wc.hbrBackground = CreateSolidBrush(RGB(0x3a, 0x3f, 0x4a));
    wc.lpszClassName = L"OrvaneShotBackdrop";
    RegisterClassW(&wc);
    // DefWindowProcW fills the window with the class brush when it is erased, so no painting code
    // is needed. The caller destroys the returned window.
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 1000,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    PumpPending();
    return window;
}

void ShootMessageBox(int kind, const wchar_t* title, const wchar_t* message,
                     const std::wstring& name)
{
    // The driver has to exist before the box is opened, because the picture and the closing click
    // both happen in its callback. The lambda captures name by reference, which stays valid as the
    // driver ends with this function.
    WhenShown driver(L"MessageWnd", [&](HWND box) {
        RECT rect;
        GetWindowRect(box, &rect);
        Capture(Grow(rect, 12), name);
        UiProbe(box).Click(L"closebtn");
    });
    ShowMessageBox(title, message, kind);
}

void ShootAbout()
{
    // ShowModal below does not return until the window has closed, so this callback must click the
    // close button after taking the picture; without the click the run would stop here.
    WhenShown driver(L"MessageWnd", [](HWND window) {
        RECT rect;
        GetWindowRect(window, &rect);
        Capture(Grow(rect, 12), L"about");
        UiProbe(window).Click(L"closebtn");
    });
    CAboutWnd about(L"当前游戏版本:1.3.0");
    about.Create(nullptr, L"", 0x96C80000, 0x81, 0, 0, 0, 0);
    about.CenterWindow();
    about.ShowModal();
}

// A layout in a window of its own, shown at (x, y).
class Preview : public CBaseWnd {
  public:
    explicit Preview(std::wstring layout) : m_layout(std::move(layout)) {}
    // Opens the inherited paint manager to the functions outside the class, which look up and
    // change controls through it.
    CPaintManagerUI& Manager() { return m_PaintManager; }

  protected:
    CDuiString GetSkinFile() override { return m_layout; }
    CControlUI* CreateControl(LPCTSTR pstrClass) override
    {
        // Layout elements are built by the program's own callback, so that a preview contains the
        // same control classes as the program's windows.
        return m_callback.CreateControl(pstrClass);
    }

  private:
    std::wstring m_layout;
    CDialogBuilderCallback m_callback;
};

void ShootLayout(const std::wstring& layout, const std::wstring& name,
                 const std::function<void(Preview&)>& dress = nullptr)
{
    Preview window(layout);
    window.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
    // SWP_NOSIZE makes the zero width and height irrelevant and keeps the window's current size.
    // Starting at 40 leaves room for the 12 pixel margin, which then begins at 28.
    SetWindowPos(window.GetHWND(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    PumpPending();
    // Dressing comes after creation and a round of messages, because it looks up controls that
    // have to exist by then. Without a dress function the std::function is empty and the test is
    // false.
    if (dress)
        dress(window);
    window.ShowWindow(true, true);
    PumpPending();
    RECT rect;
    GetWindowRect(window.GetHWND(), &rect);
    Capture(Grow(rect, 12), name);
    // The window is destroyed and its remaining messages are handled while the Preview object
    // still exists.
    DestroyWindow(window.GetHWND());
    PumpPending();
}

// The main window's layout with a menu opened at its settings button, one item under the mouse.
void ShootMenu(const wchar_t* layout, const std::wstring& name, const wchar_t* hot)
{
    Preview main(L"skin.xml");
    main.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
    SetWindowPos(main.GetHWND(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    main.ShowWindow(true, true);
    PumpPending();
    CControlUI* anchor = main.Manager().FindControl(L"setting");
    // Where the main window opens it: 5 layout units up from the button's bottom edge.
    const RECT at = main.Manager().DeviceRect(anchor->GetPos());
    // The button's rectangle is in device pixels relative to the client area, so the 5 layout
    // units are scaled before the subtraction and the corner is then converted to screen
    // coordinates. At a scale of 1, a bottom edge of 60 gives 55.
    POINT corner = {at.left, at.bottom - main.Manager().Scale().ToDevice(5)};
    ClientToScreen(main.GetHWND(), &corner);
    HWND menu = nullptr;
    // Without a menu Capture is not reached, so the failure is printed and counted here.
    if (!ShowMenu(anchor, layout, corner.x, corner.y, &menu)) {
        std::printf("FAILED %ls (no menu)\n", name.c_str());
        ++g_failures;
        return;
    }
    PumpPending();
    UiControlInfo item;
    // When the item is not found, the menu is still photographed, only without a highlighted
    // entry.
    if (UiProbe(menu).Find(hot, item)) {
        const POINT centre = ClientCentre(menu, item.bounds);
        // The message goes straight to the menu, so the highlight does not depend on where the
        // real mouse pointer is. The position is in client coordinates, x in the low word and y in
        // the high word.
        SendMessageW(menu, WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
    }
    RECT menuRect, mainRect;
    // With a menu from 700 to 860 that ends at 250, and a main window from 40 to 940 whose top is
    // 40, the area becomes 540, 28, 952, 262.
    GetWindowRect(menu, &menuRect);
    GetWindowRect(main.GetHWND(), &mainRect);
    // The menu and the corner of the main window it opened from.
    RECT area = {menuRect.left - 160, mainRect.top - 12,
                 std::max(menuRect.right, mainRect.right) + 12, menuRect.bottom + 12};
    Capture(area, name);
    // The menu goes first, while the window that holds its anchor control still exists.
    DestroyWindow(menu);
    DestroyWindow(main.GetHWND());
    PumpPending();
}

// Controls floating in a row at a rectangle, as the overlay and the screenshot manager add them.
template <typename Control> Control* Float(CContainerUI* row, const wchar_t* name, RECT at)
{
    auto* control = new Control;
    control->SetName(name);
    // A floating control is left out of the row's own arrangement, so the rectangle set last is
    // the one that counts. After Add the row owns the control, and the returned pointer is only
    // for further settings.
    control->SetFloat(true);
    row->Add(control);
    control->SetPos(at);
    return control;
}

// Seven event rows the way the overlay builds them: one counting down, one whose alarm is
// flashing, one muted.
void DressOverlay(Preview& w)
{
    auto* list = static_cast<CContainerUI*>(w.Manager().FindControl(L"waiKuang"));
    auto* first = static_cast<CContainerUI*>(w.Manager().FindControl(L"layout"));
    // Both controls are needed: one receives the rows, the other is the row to copy. If either is
    // missing, the layout is photographed as it was loaded.
    if (!list || !first)
        return;
    if (CScrollBarUI* bar = list->GetVerticalScrollBar()) {
        bar->SetThumbNormalImage(L"滚动条3.png");
        bar->SetShowButton1(false);
        bar->SetShowButton2(false);
        bar->SetFixedWidth(10);
    }
    const struct {
        const wchar_t* name;
        const wchar_t* time;
        const wchar_t* countdown;
        const wchar_t* code;
        const wchar_t* alarm;
        // A muted row is drawn in the darker text colour and its alarm box stays unchecked, so the
        // normal picture shows instead of the one given in alarm.
        bool muted;
    } rows[] = {
        {L"碎裂之地巨兽 lv:80", L"13:00", L"0:39:44", L"[&BE4DAAA=]", L"gw2-闹钟开启.png", false},
        {L"暗影之龙 lv:80", L"12:15", L"已开始", L"[&BPUAAAA=]", L"gw倒计时报警1.png", false},
        {L"沙漠巨蝎 lv:65", L"14:30", L"2:09:44", L"[&BNABAAA=]", L"gw2-闹钟未开启.png", true},
        {L"海岸守望者 lv:50", L"15:00", L"2:39:44", L"[&BKgBAAA=]", L"gw2-闹钟开启.png", false},
        {L"林地之灵 lv:35", L"15:45", L"3:24:44", L"[&BHoCAAA=]", L"gw2-闹钟开启.png", false},
        {L"山岭战团 lv:80", L"16:00", L"3:39:44", L"[&BDkDAAA=]", L"gw2-闹钟开启.png", false},
        {L"冰霜古树 lv:40", L"17:30", L"5:09:44", L"[&BOQBAAA=]", L"gw2-闹钟开启.png", false},
    };
    // Copied before the first row receives its controls; a later copy could carry those controls
    // into the rows that follow.
    auto* templateRow = static_cast<CContainerUI*>(first->Clone());
    int index = 0;
    for (const auto& r : rows) {
        // The first entry fills the row already in the layout. The other six use fresh copies,
        // which are added to the list, and the list then owns them.
        CContainerUI* row = index == 0 ? first : static_cast<CContainerUI*>(templateRow->Clone());
        if (index++ > 0)
            list->Add(row);
        const DWORD colour = r.muted ? 0x4A4949 : 0xCEAF80;
        // The fixed rectangles form two lines: name, time and alarm above, then copy box, code and
        // countdown from about y 28, with the divider at 55 to 64.
        auto* name = Float<CLabelUI>(row, L"eventName", RECT{0, 0, 160, 30});
        name->SetText(r.name);
        name->SetTextColor(colour);
        auto* time = Float<CLabelUI>(row, L"TimeNum", RECT{160, 7, 195, 30});
        time->SetText(r.time);
        time->SetTextColor(colour);
        auto* alarm = Float<CCheckBoxUI>(row, L"CkBoxTime", RECT{195, 0, 225, 30});
        alarm->SetNormalImage(L"gw2-闹钟未开启.png");
        alarm->SetSelectedImage(r.alarm);
        alarm->SetCheck(!r.muted, false);
        auto* copy = Float<CCheckBoxUI>(row, L"CkBoxCopy", RECT{0, 36, 14, 50});
        copy->SetNormalImage(L"gw2-地图代码.png");
        auto* code = Float<CButtonUI>(row, L"codeNum", RECT{20, 28, 90, 58});
        code->SetText(r.code);
        code->SetTextColor(colour);
        auto* countdown = Float<CLabelUI>(row, L"TimeClockNum", RECT{160, 28, 220, 58});
        countdown->SetText(r.countdown);
        countdown->SetTextColor(colour);
        auto* line = Float<CControlUI>(row, L"CkBoxOff", RECT{0, 55, 220, 64});
        line->SetBkImage(L"gw2-分割线.png");
    }
    // The template was never added to a container, so nothing else deletes it.
    delete templateRow;
}

// Three screenshot tiles the way the manager builds them, the second one selected.
void DressScreenshots(Preview& w)
{
    auto* row = static_cast<CContainerUI*>(w.Manager().FindControl(L"TileLayoutUI1"));
    if (!row)
        return;
    const wchar_t* names[] = {L"gw001.jpg", L"gw002.jpg", L"gw003.jpg"};
    for (int i = 1; i <= 3; ++i) {
        // Tiles repeat every 222 units. For i = 1 the label spans 37 to 187 and the tile 12 to
        // 222; for i = 2 they span 259 to 409 and 234 to 444, which leaves 12 between tiles.
        auto* label = Float<CLabelUI>(row, L"", RECT{i * 222 - 185, 0, i * 222 - 35, 323});
        label->SetText(names[i - 1]);
        label->SetTextColor(0xE9E1CF);
        label->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        auto* tile = Float<CCheckBoxUI>(row, L"", RECT{i * 222 - 210, 10, i * 222, 150});
        tile->SetBkImage(L"暂无1.jpg");
        tile->SetSelectedImage(L"picSignal.png");
        tile->SetCheck(i == 2, false);
    }
    // Each button is looked up on its own, so a layout without one of them still gets the other's
    // lit picture.
    if (auto* remove = static_cast<CButtonUI*>(w.Manager().FindControl(L"shanchu")))
        remove->SetNormalImage(L"删除亮起.png");
    if (auto* copy = static_cast<CButtonUI*>(w.Manager().FindControl(L"fuzhi")))
        copy->SetNormalImage(L"复制亮起.png");
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Exit code 2 means wrong usage and is returned before anything is started; 1 means that at
    // least one picture failed, and 0 that all were saved.
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin_screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    g_folder = argv[1];
    // Declared before GDI+ starts, so the apartment is left only after GdiplusShutdown, when wmain
    // returns.
    ComApartment com;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    // The skin folder and archive are set before any window is created, because the layouts and
    // pictures are loaded from them.
    CPaintManagerUI::SetResourcePath((CPaintManagerUI::GetInstancePath() + L"skin").c_str());
    CPaintManagerUI::SetResourceZip(L"OrvaneUI.ui", false);
    // Shown before the first picture is taken, so that the windows opened later lie above it.
    HWND backdrop = Backdrop();

    ShootMessageBox(1, L"更新提示", L"发现新版本：1.3.1\n当前版本：1.3.0\n\n是否现在更新？",
                    L"messagebox-kind1");
    ShootMessageBox(
        2, L"提示",
        L"    点击\"确定\"关闭Tavrin\n \t\t\t\t\t\t\t   点击\"取消\"最小化Tavrin到托盘\n",
        L"messagebox-kind2");
    ShootMessageBox(3, L"更新提示", L"服务器版本：1.3.1\n本地版本：1.3.0", L"messagebox-kind3");
    ShootMessageBox(4, L"错误", L"\n\txml数据文件不存在", L"messagebox-kind4");
    ShootMessageBox(5, L"Tavrin提示", L"\n  激战2Tavrin已经在运行，请勿重复运行。",
                    L"messagebox-kind5");
    ShootMessageBox(6, L"提示", L"同步用户数据失败", L"messagebox-kind6");
    ShootAbout();
    ShootMenu(L"setting.xml", L"menu-setting", L"检查更新");
    ShootMenu(L"notify.xml", L"menu-notify", L"启动游戏");

    ShootLayout(L"skin.xml", L"layout-main");
    // The alert is given a text and made visible, so the picture shows the login window with a
    // failed sign-in.
    ShootLayout(L"login.xml", L"layout-login", [](Preview& w) {
        if (CControlUI* alert = w.Manager().FindControl(L"Labelalert")) {
            alert->SetText(L"账号名称或密码不正确");
            alert->SetVisible(true);
        }
    });
    ShootLayout(L"findpath.xml", L"layout-findpath");
    ShootLayout(L"GwMain.xml", L"layout-overlay", DressOverlay);
    ShootLayout(L"GwChildWnd.xml", L"layout-detail", [](Preview& w) {
        if (auto* picture = static_cast<CButtonUI*>(w.Manager().FindControl(L"PosImage")))
            picture->SetNormalImage(L"暂无1.jpg");
    });
    ShootLayout(L"PING.xml", L"layout-ping");
    ShootLayout(L"PicManger.xml", L"layout-screenshots", DressScreenshots);

    DestroyWindow(backdrop);
    Gdiplus::GdiplusShutdown(gdiplus);
    return g_failures == 0 ? 0 : 1;
}
