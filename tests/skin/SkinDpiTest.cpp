// The companion's skin at the display scales players use: the prefix's display density is set to
// 96, 144 and 192 dots per inch and the real companion (the density is read when a process
// starts) is measured from outside: the settings menu its settings button opens, and the pictures
// its title bar buttons draw, against the art of the built skin archive.
#include "CompanionFixture.h"
#include "DisplayDensity.h"
#include "Files.h"
#include "ScreenPixels.h"
#include "ZipArchive.h"

#include <objidl.h>
#include <shlwapi.h>
#include <windows.h>
// GDI+ needs min and max, which NOMINMAX hides.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
} // namespace Gdiplus
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Straight (not premultiplied) colour and opacity.
struct Pixel {
    int r = 0, g = 0, b = 0, a = 255;
};

// A picture as rows of pixels.
struct Picture {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;
    const Pixel& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool OnScreen(const RECT& area)
{
    return area.left >= 0 && area.top >= 0 && area.right <= GetSystemMetrics(SM_CXSCREEN) &&
           area.bottom <= GetSystemMetrics(SM_CYSCREEN);
}

// The screen's pixels inside `area`, which must lie on the screen.
Picture Capture(const RECT& area)
{
    const PixelCapture shot = CaptureScreen(area);
    Picture picture;
    picture.width = shot.width;
    picture.height = shot.height;
    for (std::uint32_t pixel : shot.pixels)
        picture.pixels.push_back({RedOf(pixel), GreenOf(pixel), BlueOf(pixel), 255});
    return picture;
}

// A PNG of the skin archive, decoded; empty when it is missing.
Picture ArchivePicture(const ZipArchive& archive, const std::string& name)
{
    Picture picture;
    std::string bytes;
    if (!archive.Read(name, bytes))
        return picture;
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                        static_cast<UINT>(bytes.size()));
    if (!stream)
        return picture;
    {
        Gdiplus::Bitmap bitmap(stream);
        Gdiplus::BitmapData data = {};
        Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()),
                          static_cast<INT>(bitmap.GetHeight()));
        if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) ==
            Gdiplus::Ok) {
            picture.width = static_cast<int>(data.Width);
            picture.height = static_cast<int>(data.Height);
            for (int y = 0; y < picture.height; ++y) {
                const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + y * data.Stride;
                for (int x = 0; x < picture.width; ++x)
                    picture.pixels.push_back(
                        {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]});
            }
            bitmap.UnlockBits(&data);
        }
    }
    stream->Release();
    return picture;
}

// `art` twice its size, smoothly (bilinear, in premultiplied colour).
Picture Doubled(const Picture& art)
{
    Picture out;
    out.width = art.width * 2;
    out.height = art.height * 2;
    auto clampTo = [](double v, int high) { return std::min(std::max(v, 0.0), double(high)); };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const double sx = clampTo((x + 0.5) / 2 - 0.5, art.width - 1);
            const double sy = clampTo((y + 0.5) / 2 - 0.5, art.height - 1);
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            const int x1 = std::min(x0 + 1, art.width - 1), y1 = std::min(y0 + 1, art.height - 1);
            const double fx = sx - x0, fy = sy - y0;
            double r = 0, g = 0, b = 0, a = 0;
            const struct {
                int x, y;
                double w;
            } taps[] = {{x0, y0, (1 - fx) * (1 - fy)},
                        {x1, y0, fx * (1 - fy)},
                        {x0, y1, (1 - fx) * fy},
                        {x1, y1, fx * fy}};
            for (const auto& t : taps) {
                const Pixel& p = art.At(t.x, t.y);
                a += t.w * p.a;
                r += t.w * p.r * p.a;
                g += t.w * p.g * p.a;
                b += t.w * p.b * p.a;
            }
            Pixel p;
            p.a = static_cast<int>(std::lround(a));
            if (a > 0) {
                p.r = static_cast<int>(std::lround(r / a));
                p.g = static_cast<int>(std::lround(g / a));
                p.b = static_cast<int>(std::lround(b / a));
            }
            out.pixels.push_back(p);
        }
    return out;
}

// How far a screenshot is from `art` drawn over the row's background (the screenshot's first
// column, where the art is clear): the mean difference per channel over the pixels the art covers.
double MeanDifference(const Picture& shot, const Picture& art)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < art.height; ++y) {
        const Pixel& back = shot.At(0, y);
        for (int x = 0; x < art.width; ++x) {
            const Pixel& p = art.At(x, y);
            if (p.a == 0)
                continue;
            const Pixel& seen = shot.At(x, y);
            auto blend = [&](int ink, int under) {
                return (ink * p.a + under * (255 - p.a)) / 255.0;
            };
            sum += std::fabs(seen.r - blend(p.r, back.r)) + std::fabs(seen.g - blend(p.g, back.g)) +
                   std::fabs(seen.b - blend(p.b, back.b));
            count += 3;
        }
    }
    return count ? sum / count : 1e9;
}

// Rows and columns of the light (text) pixels of a picture: left, top, right, bottom; all -1 when
// there are none.
RECT InkBounds(const Picture& picture)
{
    RECT ink = {-1, -1, -1, -1};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Pixel& p = picture.At(x, y);
            if (p.r + p.g + p.b < 3 * 128)
                continue;
            if (ink.left < 0) {
                ink = {x, y, x, y};
                continue;
            }
            ink.left = std::min<LONG>(ink.left, x);
            ink.right = std::max<LONG>(ink.right, x);
            ink.top = std::min<LONG>(ink.top, y);
            ink.bottom = std::max<LONG>(ink.bottom, y);
        }
    return ink;
}

class SkinDisplayScale : public CompanionTest {
  protected:
    void SetUp() override
    {
        ReadRawPixels();
        CompanionTest::SetUp();
    }

    // Starts the companion on a display of `dpi` and puts its main window at the top of the
    // screen, its right edge 60 layout units short of the screen's: its title bar is in view even
    // when the window is wider than the screen, and so is the menu that opens below the settings
    // button, which reaches past the window's right edge.
    ::testing::AssertionResult StartAt(int dpi)
    {
        {
            DisplayDensity density(static_cast<DWORD>(dpi));
            if (!density.IsSet())
                return ::testing::AssertionFailure() << "the density cannot be set";
            const ::testing::AssertionResult started = Start();
            if (!started)
                return started;
            if (!WaitForMainWindow())
                return ::testing::AssertionFailure() << "no main window";
        }
        RECT window;
        GetWindowRect(mainWindow, &window);
        const int right = GetSystemMetrics(SM_CXSCREEN) - MulDiv(60, dpi, 96);
        SetWindowPos(mainWindow, nullptr, right - (window.right - window.left), 0, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The pointer away from every control, so that none is drawn hot.
        SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
        if (!WaitUntil([&] { return Control(L"close").Visible(); }, 10000))
            return ::testing::AssertionFailure() << "the title bar did not show";
        Sleep(300); // painting at the new place settles
        return ::testing::AssertionSuccess();
    }
};

} // namespace

// The menu is its layout at the display's scale: the window, the margin its region cuts away, the
// item heights and the text; and it opens right below the button, as at 100%: the visible box
// 8 layout units right of the button's left edge and 3 below its bottom edge.
TEST_F(SkinDisplayScale, TheSettingsMenuScalesAndOpensRightBelowItsButton)
{
    const wchar_t* const items[] = {L"自定义路径", L"检查更新", L"Tavrin官网", L"反馈问题",
                                    L"关于"};
    std::vector<SIZE> inkAt96;
    for (int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        const double scale = dpi / 96.0;
        auto units = [&](int layout) { return static_cast<long>(std::lround(layout * scale)); };
        ASSERT_TRUE(StartAt(dpi));
        const UiControlInfo setting = Control(L"setting");
        ASSERT_TRUE(setting.Visible());
        EXPECT_NEAR(setting.bounds.right - setting.bounds.left, units(30), 1);
        ASSERT_TRUE(Click(L"setting"));
        const HWND menu = WaitForProcessWindow(orvane.Id(), L"SettingsWnd", 10000);
        ASSERT_NE(menu, nullptr) << "no settings menu";
        ASSERT_TRUE(WaitUntil([&] { return UiProbe(menu).IsVisible(items[0]); }, 5000));
        Sleep(300);

        RECT placed;
        GetWindowRect(menu, &placed);
        EXPECT_NEAR(placed.right - placed.left, units(156), 1);
        EXPECT_NEAR(placed.bottom - placed.top, units(176), 1);
        // What shows of the window: its layout less the 8-unit margin.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(menu, region), ERROR) << "the menu has no region";
        RECT shown;
        GetRgnBox(region, &shown);
        DeleteObject(region);
        OffsetRect(&shown, placed.left, placed.top);
        EXPECT_NEAR(shown.left, placed.left + units(8), 1);
        EXPECT_NEAR(shown.top, placed.top + units(8), 1);
        EXPECT_NEAR(shown.right, placed.right - units(8), 2);
        EXPECT_NEAR(shown.bottom, placed.bottom - units(8), 2);
        EXPECT_NEAR(shown.left, setting.bounds.left + units(8), 1);
        EXPECT_NEAR(shown.top, setting.bounds.bottom + units(3), 1);

        // The items: 30 units high, one below the other inside the box, their text inside the
        // text padding (18 and 8 units) and as large as the scale makes it.
        long expectedTop = shown.top + units(4);
        for (std::size_t i = 0; i < std::size(items); ++i) {
            SCOPED_TRACE(testing::PrintToString(items[i]));
            UiControlInfo item;
            ASSERT_TRUE(UiProbe(menu).Find(items[i], item));
            const RECT& b = item.bounds;
            EXPECT_NEAR(b.top, expectedTop, 1);
            EXPECT_NEAR(b.bottom - b.top, units(30), 1);
            EXPECT_NEAR(b.left, shown.left + units(1), 1);
            EXPECT_NEAR(b.right, shown.right - units(1), 2);
            expectedTop = b.bottom;
            const Picture dbg = Capture(b);
            ASSERT_TRUE(OnScreen(b));
            const RECT ink = InkBounds(Capture(b));
            ASSERT_GE(ink.left, 0) << "no text drawn";
            EXPECT_GE(ink.left, units(18) - 1);
            EXPECT_LT(ink.right, (b.right - b.left) - units(8));
            EXPECT_GT(ink.top, 0);
            EXPECT_LT(ink.bottom, b.bottom - b.top - 1);
            const SIZE size = {ink.right - ink.left + 1, ink.bottom - ink.top + 1};
            if (dpi == 96) {
                inkAt96.push_back(size);
            } else {
                ASSERT_LT(i, inkAt96.size());
                EXPECT_NEAR(size.cx, inkAt96[i].cx * scale, 2 + 0.04 * size.cx);
                EXPECT_NEAR(size.cy, inkAt96[i].cy * scale, 2);
            }
        }
        orvane.Terminate();
    }
}

// At 200% the title bar's buttons draw their pictures from the archive's 2x art, pixel for pixel,
// not from the 1x art scaled up (which blurs their strokes).
TEST_F(SkinDisplayScale, ButtonsAtTwiceTheScaleDrawTheirTwiceSizedArt)
{
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(ReadFileBytes(TestProgramFolder() + L"\\skin\\OrvaneUI.ui")));
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR gdiplus = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr), Gdiplus::Ok);
    ASSERT_TRUE(StartAt(192));

    const struct {
        const wchar_t* button;
        const char* picture;
    } cases[] = {{L"close", "sys_close_normal"},
                 {L"min", "sys_min_normal"},
                 {L"setting", "btn_setting_normal"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const Picture art2x = ArchivePicture(archive, std::string(c.picture) + "@2x.png");
        const Picture art1x = ArchivePicture(archive, std::string(c.picture) + ".png");
        ASSERT_GT(art2x.width, 0);
        ASSERT_EQ(art2x.width, 2 * art1x.width);
        ASSERT_EQ(art2x.height, 2 * art1x.height);
        // The comparison takes the background from the first column, which the art leaves clear.
        for (int y = 0; y < art2x.height; ++y)
            ASSERT_EQ(art2x.At(0, y).a, 0);

        const UiControlInfo button = Control(c.button);
        const RECT& b = button.bounds;
        ASSERT_EQ(b.right - b.left, art2x.width);
        ASSERT_EQ(b.bottom - b.top, art2x.height);
        ASSERT_TRUE(OnScreen(b));
        const Picture shot = Capture(b);
        const double from2x = MeanDifference(shot, art2x);
        const double from1x = MeanDifference(shot, Doubled(art1x));
        EXPECT_LT(from2x, 4.0) << "against the 1x art scaled up: " << from1x;
        EXPECT_GT(from1x, 3 * from2x + 4.0) << "against the 2x art: " << from2x;
    }
    orvane.Terminate();
    Gdiplus::GdiplusShutdown(gdiplus);
}
