// The update dialog at the display scales players use: the prefix's display density is set to 96,
// 144 and 192 dots per inch and a fresh Updater.exe (the density is read when a process starts)
// shows its dialog, which is measured from outside: its size against the dialog-unit conversion of
// its font, every control inside it and apart from the others, every text it shows fitting its
// control, and the file list's columns filling the same share of the list.
#include "DisplayDensity.h"
#include "Files.h"
#include "PassProgress.h"
#include "RunningProgram.h"
#include "TempFolder.h"
#include "UpdateTexts.h"
#include "UpdaterDriver.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kProgress = 1003, kStatus = 1004, kCounter = 1020, kSpeed = 1021, kList = 1023;

// The template's size in dialog units and its font.
constexpr int kDialogWidthDlu = 459, kDialogHeightDlu = 277, kFontPoints = 9;

struct Control {
    HWND window;
    int id;
    std::wstring windowClass;
    DWORD style;
    RECT rect; // in the dialog's client area
};

std::vector<Control> Children(HWND dialog)
{
    std::vector<Control> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        Control control = {child,
                           GetDlgCtrlID(child),
                           L"",
                           static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE)),
                           {}};
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        control.windowClass = name;
        GetWindowRect(child, &control.rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&control.rect), 2);
        children.push_back(control);
    }
    return children;
}

std::wstring Describe(const Control& control)
{
    const RECT& r = control.rect;
    return control.windowClass + L" " + std::to_wstring(control.id) + L" at " +
           std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," +
           std::to_wstring(r.right) + L"," + std::to_wstring(r.bottom);
}

// The dialog's font as the dialog manager makes it at `dpi`, selected into a memory DC, with the
// dialog base units it gives (the mean width of the Latin letters, the height).
class DialogFont {
  public:
    explicit DialogFont(int dpi)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_font = CreateFontW(-MulDiv(kFontPoints, dpi, 72), 0, 0, 0, 0, FALSE, FALSE, FALSE,
                             GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
        m_old = SelectObject(m_dc, m_font);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(m_dc, &metrics);
        SIZE letters = {};
        const wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        GetTextExtentPoint32W(m_dc, alphabet, 52, &letters);
        m_base = {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
    }
    ~DialogFont()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_font);
        DeleteDC(m_dc);
    }
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    SIZE Base() const { return m_base; }
    // What a static control of `width` pixels draws `text` over: its lines broken at the width.
    SIZE TextExtent(const std::wstring& text, int width) const
    {
        RECT area = {0, 0, width, 0};
        DrawTextW(m_dc, text.c_str(), static_cast<int>(text.size()), &area,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        return {area.right - area.left, area.bottom - area.top};
    }

  private:
    HDC m_dc = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_old = nullptr;
    SIZE m_base = {};
};

// Besides what a static shows at first, the longest texts the update pass puts there.
std::vector<std::wstring> TextsOf(int id, const std::wstring& shown)
{
    std::vector<std::wstring> texts = {shown};
    if (id == kStatus)
        texts.insert(texts.end(), {kStatusDownloading, kStatusReadingLocal, kStatusLocalFailed,
                                   kStatusReadingServer, kStatusPlanError, kStatusUntrusted,
                                   kStatusAllNew, kStatusSucceeded, kStatusPassFailed});
    else if (id == kSpeed)
        texts.push_back(SpeedText(9999.9));
    else if (id == kCounter)
        texts.push_back(CounterText(999, 999));
    return texts;
}

// An installation whose server does not answer: the dialog shows at once, without a log.
bool Install(const TempFolder& folder)
{
    return CopyFileW((TestProgramFolder() + L"\\Updater.exe").c_str(),
                     (folder / L"Updater.exe").c_str(), FALSE) &&
           WriteFileBytes(folder / L"deploy.ini",
                          "[Deploy]\r\nUpdateBaseUrl=http://127.0.0.1:9/Tavrin/GW2/\r\n");
}

int ColumnWidth(HWND list, int column)
{
    DWORD_PTR width = 0;
    SendMessageTimeoutW(list, LVM_GETCOLUMNWIDTH, column, 0, SMTO_ABORTIFHUNG, 10000, &width);
    return static_cast<int>(width);
}

} // namespace

TEST(UpdaterDisplayScale, TheDialogScalesWithTheDisplayDensityAndNothingClips)
{
    ReadRawPixels();
    double columnShareAt96 = 0;
    for (int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        TempFolder install;
        ASSERT_TRUE(Install(install));
        UpdaterDriver updater;
        {
            DisplayDensity density(static_cast<DWORD>(dpi));
            ASSERT_TRUE(density.IsSet());
            ASSERT_TRUE(updater.Start(install / L"Updater.exe"));
        }
        HWND dialog = updater.Dialog();
        // The status line is hidden until a pass starts; it is measured where it will show.
        ShowWindow(GetDlgItem(dialog, kStatus), SW_SHOWNA);

        // The size the template gives in the font's dialog units.
        const DialogFont font(dpi);
        const SIZE base = font.Base();
        RECT client;
        ASSERT_TRUE(GetClientRect(dialog, &client));
        EXPECT_NEAR(client.right, MulDiv(kDialogWidthDlu, base.cx, 4), 2) << base.cx;
        EXPECT_NEAR(client.bottom, MulDiv(kDialogHeightDlu, base.cy, 8), 2) << base.cy;
        // And the font grew with the density (it is not 96's font in a bigger frame).
        EXPECT_NEAR(base.cy * 96.0 / dpi, DialogFont(96).Base().cy, 1.5);
        // The progress bar, a control the code never moves, where the conversion puts it.
        RECT progress;
        GetWindowRect(GetDlgItem(dialog, kProgress), &progress);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&progress), 2);
        EXPECT_NEAR(progress.left, MulDiv(5, base.cx, 4), 1);
        EXPECT_NEAR(progress.right, MulDiv(5 + 445, base.cx, 4), 1);
        EXPECT_NEAR(progress.bottom, MulDiv(213 + 13, base.cy, 8), 1);

        const std::vector<Control> children = Children(dialog);
        ASSERT_EQ(children.size(), 13u);
        for (std::size_t i = 0; i < children.size(); ++i) {
            const Control& a = children[i];
            SCOPED_TRACE(Describe(a));
            RECT inside;
            IntersectRect(&inside, &a.rect, &client);
            EXPECT_TRUE(EqualRect(&inside, &a.rect)) << "outside the client area";
            for (std::size_t j = i + 1; j < children.size(); ++j) {
                RECT both;
                EXPECT_FALSE(IntersectRect(&both, &a.rect, &children[j].rect))
                    << "overlaps " << Describe(children[j]).c_str();
            }
            const DWORD type = a.style & SS_TYPEMASK;
            if (a.windowClass != L"Static" || (type != SS_LEFT && type != SS_RIGHT))
                continue;
            const int width = a.rect.right - a.rect.left, height = a.rect.bottom - a.rect.top;
            for (const std::wstring& text : TextsOf(a.id, WindowTitle(a.window))) {
                const SIZE extent = font.TextExtent(text, width);
                EXPECT_LE(extent.cx, width) << text.c_str();
                EXPECT_LE(extent.cy, height) << text.c_str();
            }
        }

        // The file list's two columns fit the list without a scroll bar and take about the same
        // share of it at every density (the font's widths do not grow quite in step with the
        // density, so the share drifts a little).
        HWND list = GetDlgItem(dialog, kList);
        RECT listClient;
        GetClientRect(list, &listClient);
        const int columns = ColumnWidth(list, 0) + ColumnWidth(list, 1);
        EXPECT_LE(columns, listClient.right);
        const double share = static_cast<double>(columns) / listClient.right;
        if (dpi == 96)
            columnShareAt96 = share;
        else
            EXPECT_NEAR(share, columnShareAt96, 0.1) << columns << " of " << listClient.right;

        PostMessageW(dialog, WM_CLOSE, 0, 0);
        EXPECT_EQ(updater.WaitForExit(), 0);
    }
}

// Moved to a monitor of twice the density, the dialog scales the columns it sized itself (the
// system scales the controls of the template); a width the player dragged scales with them.
TEST(UpdaterDisplayScale, TheColumnsFollowAMoveToAMonitorOfAnotherDensity)
{
    ReadRawPixels();
    TempFolder install;
    ASSERT_TRUE(Install(install));
    UpdaterDriver updater;
    {
        DisplayDensity density(96);
        ASSERT_TRUE(density.IsSet());
        ASSERT_TRUE(updater.Start(install / L"Updater.exe"));
    }
    HWND list = GetDlgItem(updater.Dialog(), kList);
    ASSERT_EQ(ColumnWidth(list, 0), 250);
    ASSERT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, 200));

    updater.MoveToDensity(192);
    EXPECT_EQ(ColumnWidth(list, 0), 500);
    EXPECT_EQ(ColumnWidth(list, 1), 400);
    // Back: the widths it started from.
    updater.MoveToDensity(96);
    EXPECT_EQ(ColumnWidth(list, 0), 250);
    EXPECT_EQ(ColumnWidth(list, 1), 200);

    PostMessageW(updater.Dialog(), WM_CLOSE, 0, 0);
    EXPECT_EQ(updater.WaitForExit(), 0);
}
