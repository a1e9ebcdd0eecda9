// Cost of a skinned window of 300 controls (building the layout, creating the window, first
// layout and paint) and the memory it takes, next to a plain Win32 window with 300 child windows
// showing the same texts. Each variant runs several rounds; the median is reported. A window of
// one colour at the kit window's two sizes shows what the system itself pays to show that many
// pixels the first time, which no drawing code can save. Then a kit window of 300 picture
// buttons (the skin's button pictures, from skin/OrvaneUI.ui beside the program) against a plain
// window that reads and decodes the same pictures and draws them with GdiAlphaBlend.
#include "BenchSupport.h"
#include "Handles.h"
#include "UIlib.h"
#include "UiImage.h"
#include "UiResources.h"

#include <ole2.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 30;
constexpr int kColumns = 10; // 300 controls in rows of ten
constexpr int kRounds = 21;

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    // Wine reports private bytes only as the page-file usage; Windows reports both alike.
    return std::max(counters.PrivateUsage, counters.PagefileUsage);
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring CellText(int row, int column)
{
    return L"项目" + std::to_wstring(row * kColumns + column + 1);
}

std::wstring Layout()
{
    std::wstring xml = L"<Window size=\"1000,900\"><VerticalLayout bkcolor=\"#FFFFFFFF\">";
    for (int row = 0; row < kRows; ++row) {
        xml += L"<HorizontalLayout height=\"28\">";
        for (int column = 0; column < kColumns - 1; ++column) {
            const wchar_t* kind = column % 3 == 0   ? L"Button"
                                  : column % 3 == 1 ? L"Label"
                                                    : L"CheckBox";
            xml += std::wstring(L"<") + kind + L" width=\"100\" text=\"" + CellText(row, column) +
                   L"\" bkcolor=\"#FFE8EEF4\" padding=\"1,1,1,1\"/>";
        }
        xml += L"</HorizontalLayout>";
    }
    return xml + L"</VerticalLayout></Window>";
}

class BenchWindow : public WindowImplBase {
  public:
    BenchWindow(const std::wstring& layout, int dpi) : m_layout(layout), m_dpi(dpi) {}

  protected:
    LPCTSTR GetWindowClassName() const override { return L"OrvaneBench"; }
    CDuiString GetSkinFile() override { return m_layout; }
    // The window as if on a monitor of this density (the same steps at every density).
    void InitWindow() override
    {
        m_PaintManager.SetDpi(m_dpi);
        const SIZE size = m_PaintManager.GetInitSize();
        SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }

  private:
    std::wstring m_layout;
    int m_dpi;
};

struct Sample {
    double milliseconds;
    double kilobytes;
};

// The colour shown at a point of a window's client area, to check that it drew its pictures.
COLORREF PixelAt(HWND window, POINT point)
{
    const WindowDC dc(window);
    return dc ? GetPixel(dc.Get(), point.x, point.y) : CLR_INVALID;
}

// A point of a window to read the colour of, and the colour read there.
struct PixelProbe {
    POINT point;
    COLORREF colour = CLR_INVALID;
};

// Rows hold 9 controls plus the row itself: 30 × 10 = 300 controls. With `probe`, reads the
// colour at probe->point before the window goes.

Sample KitRound(const std::wstring& layout, int dpi, PixelProbe* probe = nullptr)
{
    const SIZE_T before = PrivateBytes();
    const double start = MillisecondsNow();
    auto* window = new BenchWindow(layout, dpi);
    window->Create(nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
    UpdateWindow(window->GetHWND());
    const double elapsed = MillisecondsNow() - start;
    const double kilobytes =
        (static_cast<double>(PrivateBytes()) - static_cast<double>(before)) / 1024.0;
    if (probe)
        probe->colour = PixelAt(window->GetHWND(), probe->point);
    DestroyWindow(window->GetHWND());
    delete window;
    Pump();
    return {elapsed, kilobytes};
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

Sample PlainRound()
{
    const SIZE_T before = PrivateBytes();
    const double start = MillisecondsNow();
    HWND parent =
        CreateWindowExW(0, L"OrvaneBenchPlain", L"bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                        0, 0, 1000, 900, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             DEFAULT_PITCH, L"微软雅黑");
    for (int row = 0; row < kRows; ++row) {
        HWND line = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, row * 28, 1000, 28,
                                    parent, nullptr, nullptr, nullptr);
        for (int column = 0; column < kColumns - 1; ++column) {
            const wchar_t* kind = column % 3 == 1 ? L"STATIC" : L"BUTTON";
            const DWORD style = WS_CHILD | WS_VISIBLE | (column % 3 == 2 ? BS_AUTOCHECKBOX : 0);
            HWND child =
                CreateWindowExW(0, kind, CellText(row, column).c_str(), style, 1 + column * 100, 1,
                                98, 26, line, nullptr, nullptr, nullptr);
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    }
    RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const double elapsed = MillisecondsNow() - start;
    const double kilobytes =
        (static_cast<double>(PrivateBytes()) - static_cast<double>(before)) / 1024.0;
    DestroyWindow(parent);
    DeleteObject(font);
    Pump();
    return {elapsed, kilobytes};
}

LRESULT CALLBACK FilledProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(hwnd, &paint);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Shows a window of one colour at the kit window's size for `dpi`, sized after creation as the
// kit window is.
Sample FilledRound(int dpi)
{
    const double start = MillisecondsNow();
    HWND window = CreateWindowExW(0, L"OrvaneBenchFilled", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 0,
                                  0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowPos(window, nullptr, 0, 0, MulDiv(1000, dpi, 96), MulDiv(900, dpi, 96),
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    UpdateWindow(window);
    const double elapsed = MillisecondsNow() - start;
    DestroyWindow(window);
    Pump();
    return {elapsed, 0};
}

// 300 picture buttons at the pictures' own size (100 x 45), in rows of 15.
constexpr int kPictureRows = 20;
constexpr int kPictureColumns = 15;
constexpr int kPictureWidth = 100;
constexpr int kPictureHeight = 45;
const wchar_t* const kPictures[] = {L"btn_primary_normal.png", L"btn_primary_hot.png",
                                    L"btn_primary_pushed.png", L"btn_secondary_normal.png",
                                    L"btn_secondary_hot.png",  L"btn_secondary_pushed.png"};
constexpr int kPictureCount = sizeof kPictures / sizeof kPictures[0];

const wchar_t* PictureAt(int row, int column)
{
    return kPictures[(row * kPictureColumns + column) % kPictureCount];
}

std::wstring PictureLayout()
{
    std::wstring xml = L"<Window size=\"" + std::to_wstring(kPictureColumns * kPictureWidth) +
                       L"," + std::to_wstring(kPictureRows * kPictureHeight) +
                       L"\"><VerticalLayout bkcolor=\"#FFFFFFFF\">";
    for (int row = 0; row < kPictureRows; ++row) {
        xml += L"<HorizontalLayout height=\"" + std::to_wstring(kPictureHeight) + L"\">";
        for (int column = 0; column < kPictureColumns; ++column)
            xml += L"<Button width=\"" + std::to_wstring(kPictureWidth) + L"\" normalimage=\"" +
                   PictureAt(row, column) + L"\"/>";
        xml += L"</HorizontalLayout>";
    }
    return xml + L"</VerticalLayout></Window>";
}

// One picture as a premultiplied 32-bit DIB section, selected into its own memory DC (which
// goes first and gives the bitmap back).
struct BlendPicture {
    GdiBitmap bitmap;
    MemoryDC dc;
    int width = 0;
    int height = 0;
};

// Reads and decodes a picture as the kit does (same resources, same decoder) and copies it into a
// DIB section for GdiAlphaBlend; false when any step fails.
bool LoadBlendPicture(const wchar_t* name, BlendPicture& picture)
{
    std::string bytes;
    if (!UiResources::Load(name, bytes))
        return false;
    const std::shared_ptr<UiImage> image = DecodeImage(bytes, 0);
    if (!image)
        return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image->width;
    info.bmiHeader.biHeight = -image->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    picture.bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!picture.bitmap || !bits)
        return false;
    Gdiplus::Rect all(0, 0, image->width, image->height);
    Gdiplus::BitmapData data = {};
    data.Width = static_cast<UINT>(image->width);
    data.Height = static_cast<UINT>(image->height);
    data.Stride = image->width * 4;
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = bits;
    if (image->bitmap->LockBits(&all,
                                Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                                PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
        return false;
    image->bitmap->UnlockBits(&data);
    picture.dc = MemoryDC(nullptr);
    if (!picture.dc)
        return false;
    picture.dc.Select(picture.bitmap.Get());
    picture.width = image->width;
    picture.height = image->height;
    return true;
}

// The pictures of the plain window being painted, by the index in kPictures.
BlendPicture* theBlendPictures = nullptr;

LRESULT CALLBACK BlendProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT && theBlendPictures) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        for (int row = 0; row < kPictureRows; ++row)
            for (int column = 0; column < kPictureColumns; ++column) {
                const BlendPicture& picture =
                    theBlendPictures[(row * kPictureColumns + column) % kPictureCount];
                GdiAlphaBlend(dc, column * kPictureWidth, row * kPictureHeight, kPictureWidth,
                              kPictureHeight, picture.dc.Get(), 0, 0, picture.width, picture.height,
                              blend);
            }
        EndPaint(hwnd, &paint);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The plain window: reads and decodes its pictures (the kit window does so for each window too),
// creates the window and paints it once. Negative on failure; `probe` as for KitRound.
Sample BlendRound(PixelProbe* probe = nullptr)
{
    const SIZE_T before = PrivateBytes();
    const double start = MillisecondsNow();
    BlendPicture pictures[kPictureCount];
    for (int i = 0; i < kPictureCount; ++i)
        if (!LoadBlendPicture(kPictures[i], pictures[i]))
            return {-1, 0};
    theBlendPictures = pictures;
    HWND window = CreateWindowExW(0, L"OrvaneBenchBlend", L"bench", WS_POPUP | WS_VISIBLE, 0, 0,
                                  kPictureColumns * kPictureWidth, kPictureRows * kPictureHeight,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(window);
    const double elapsed = MillisecondsNow() - start;
    const double kilobytes =
        (static_cast<double>(PrivateBytes()) - static_cast<double>(before)) / 1024.0;
    if (probe)
        probe->colour = PixelAt(window, probe->point);
    DestroyWindow(window);
    Pump();
    theBlendPictures = nullptr;
    return {elapsed, kilobytes};
}

Sample Median(std::vector<Sample> samples)
{
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.milliseconds < b.milliseconds; });
    Sample middle = samples[samples.size() / 2];
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.kilobytes < b.kilobytes; });
    middle.kilobytes = samples[samples.size() / 2].kilobytes;
    return middle;
}

} // namespace

int main()
{
    OleInitialize(nullptr);
    WNDCLASSW plain = {};
    plain.lpfnWndProc = PlainProc;
    plain.hInstance = GetModuleHandleW(nullptr);
    plain.lpszClassName = L"OrvaneBenchPlain";
    plain.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClassW(&plain);
    WNDCLASSW filled = {};
    filled.lpfnWndProc = FilledProc;
    filled.hInstance = GetModuleHandleW(nullptr);
    filled.lpszClassName = L"OrvaneBenchFilled";
    RegisterClassW(&filled);
    WNDCLASSW blended = {};
    blended.lpfnWndProc = BlendProc;
    blended.hInstance = GetModuleHandleW(nullptr);
    blended.lpszClassName = L"OrvaneBenchBlend";
    RegisterClassW(&blended);

    const std::wstring layout = Layout();
    KitRound(layout, 96); // warm-up: fonts, GDI+ and classes are set up once per process
    KitRound(layout, 192);
    PlainRound();
    FilledRound(96);
    std::vector<Sample> kit, kit200, win32, filled100, filled200;
    for (int round = 0; round < kRounds; ++round) {
        kit.push_back(KitRound(layout, 96));
        kit200.push_back(KitRound(layout, 192));
        win32.push_back(PlainRound());
        filled100.push_back(FilledRound(96));
        filled200.push_back(FilledRound(192));
    }
    const Sample k = Median(kit), k2 = Median(kit200), w = Median(win32);
    const Sample f = Median(filled100), f2 = Median(filled200);
    std::printf("300 controls, median of %d rounds (build + create + first paint; private memory "
                "kept while shown)\n",
                kRounds);
    std::printf("%-28s %10s %12s\n", "variant", "ms", "memory KiB");
    std::printf("%-28s %10.1f %12.0f\n", "kit window (1 HWND)", k.milliseconds, k.kilobytes);
    std::printf("%-28s %10.1f %12.0f\n", "kit window at 200 %", k2.milliseconds, k2.kilobytes);
    std::printf("200 %% against 100 %%: %.2f times the time\n",
                k.milliseconds > 0 ? k2.milliseconds / k.milliseconds : 0.0);
    std::printf("%-28s %10.1f %12.0f\n", "Win32 window (331 HWNDs)", w.milliseconds, w.kilobytes);
    std::printf("%-28s %10.1f\n", "one-colour window, 100 %", f.milliseconds);
    std::printf("%-28s %10.1f\n", "one-colour window, 200 %", f2.milliseconds);
    std::printf("one-colour window: 200 %% against 100 %%: %.2f times the time\n",
                f.milliseconds > 0 ? f2.milliseconds / f.milliseconds : 0.0);

    // The picture buttons: the skin beside the program, as the companion reads it.
    CPaintManagerUI::SetResourcePath((CPaintManagerUI::GetInstancePath() + L"skin").c_str());
    CPaintManagerUI::SetResourceZip(L"OrvaneUI.ui", false);
    const std::wstring pictureLayout = PictureLayout();
    // Warm-up, and a check that both windows show the first picture in the first cell.
    PixelProbe kitProbe{{kPictureWidth / 2, kPictureHeight / 2}};
    PixelProbe blendProbe = kitProbe;
    KitRound(pictureLayout, 96, &kitProbe);
    if (BlendRound(&blendProbe).milliseconds < 0) {
        std::fprintf(stderr, "the skin's button pictures cannot be read (skin/OrvaneUI.ui)\n");
        return 1;
    }
    std::printf("first picture's centre: kit #%06lx, GdiAlphaBlend #%06lx\n", kitProbe.colour,
                blendProbe.colour);
    if (kitProbe.colour == RGB(255, 255, 255) || kitProbe.colour != blendProbe.colour) {
        std::fprintf(stderr, "the two windows do not show the same picture\n");
        return 1;
    }
    std::vector<Sample> kitPictures, blendPictures;
    for (int round = 0; round < kRounds; ++round) {
        kitPictures.push_back(KitRound(pictureLayout, 96));
        blendPictures.push_back(BlendRound());
    }
    for (int round = 0; round < kRounds; ++round)
        std::printf("picture round %d: kit %.1f ms, GdiAlphaBlend %.1f ms\n", round + 1,
                    kitPictures[round].milliseconds, blendPictures[round].milliseconds);
    const Sample kp = Median(kitPictures), bp = Median(blendPictures);
    std::printf("%d picture buttons, median of %d rounds (build + create + first paint)\n",
                kPictureRows * kPictureColumns, kRounds);
    std::printf("%-28s %10.1f %12.0f\n", "kit window, pictures", kp.milliseconds, kp.kilobytes);
    std::printf("%-28s %10.1f %12.0f\n", "GdiAlphaBlend window", bp.milliseconds, bp.kilobytes);
    std::printf("kit against GdiAlphaBlend: %.2f times the time\n",
                bp.milliseconds > 0 ? kp.milliseconds / bp.milliseconds : 0.0);
    OleUninitialize();
    return 0;
}
