// The event overlay end to end under Wine and Xvfb: the switch "UIDPS" opens it over a timetable
// the files stand-in serves, the Daytime stand-in answers a time the test chooses, and since
// Wine refuses to set the clock the overlay follows that time through the measured offset.
#include "CompanionFixture.h"
#include "DisplayDensity.h"
#include "Files.h"
#include "ScreenPixels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

const wchar_t kDragon[] = L"晶化巨龙 lv:80";
const wchar_t kShaman[] = L"烈焰萨满 lv:30";
const wchar_t kGuard[] = L"海岸守卫 lv:25";
const wchar_t kBeast[] = L"沼泽巨兽 lv:45";
const wchar_t kWalker[] = L"暗影行者 lv:60";

std::wstring Numbered(const wchar_t* prefix, int index)
{
    return prefix + std::to_wstring(index);
}

std::string TimeText(int hour, int minute)
{
    char text[16];
    snprintf(text, sizeof text, "%d:%02d", hour, minute);
    return text;
}

std::wstring Wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

std::string EventXml(const char* name, const char* grade, const char* code, const std::string& time)
{
    return std::string("  <Event Type=\"1\" EventName=\"") + name + "\" Grade=\"" + grade +
           "\" Code=\"" + code + "\" RefreshTime=\"" + time + "\" Region=\"" + name +
           "之地\" Rockmine=\"无\" Equipment=\"稀有装备\" Package=\"事件宝箱\" "
           "PosImage=\"pos.png\" "
           "AttackText=\"攻略\" AttackUrl=\"null\" BossImage=\"boss.png\" Duration=\"15分钟\"/>\n";
}

std::string Timetable(const std::string& events)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Events>\n" + events + "</Events>\n";
}

// Seconds a countdown "H:M:S" shows; empty for any other text.
std::optional<int> CountdownSeconds(const std::wstring& text)
{
    int h = 0, m = 0, s = 0;
    wchar_t rest = 0;
    if (swscanf(text.c_str(), L"%d:%d:%d%lc", &h, &m, &s, &rest) != 3)
        return std::nullopt;
    return h * 3600 + m * 60 + s;
}

// Mean colour of a screen rectangle as the display shows it.
struct Colour {
    int r = 0, g = 0, b = 0;
};
int Distance(const Colour& a, const Colour& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

Colour MeanColour(const RECT& rect)
{
    const std::vector<std::uint32_t> pixels = ScreenPixels(rect);
    long long r = 0, g = 0, b = 0;
    for (std::uint32_t pixel : pixels) {
        r += RedOf(pixel);
        g += GreenOf(pixel);
        b += BlueOf(pixel);
    }
    const long long count = std::max<long long>(1, static_cast<long long>(pixels.size()));
    return {static_cast<int>(r / count), static_cast<int>(g / count), static_cast<int>(b / count)};
}

// How bright the brightest pixel inside `rect` is (r + g + b): a label's text colour on the
// overlay's dark ground.
int Brightest(const RECT& rect)
{
    int brightest = 0;
    for (std::uint32_t pixel : ScreenPixels(rect))
        brightest = std::max(brightest, RedOf(pixel) + GreenOf(pixel) + BlueOf(pixel));
    return brightest;
}

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"<no clipboard>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A window of the test that keeps the clipboard open while it lives.
class ClipboardHolder {
  public:
    ClipboardHolder()
        : m_window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                   nullptr)),
          m_open(m_window && OpenClipboard(m_window))
    {
    }
    ~ClipboardHolder()
    {
        if (m_open)
            CloseClipboard();
        if (m_window)
            DestroyWindow(m_window);
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;
    bool IsOpen() const { return m_open; }

  private:
    HWND m_window;
    bool m_open;
};

size_t CountStartingWith(const std::vector<std::string>& records, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& record : records)
        count += record.compare(0, prefix.size(), prefix) == 0;
    return count;
}

} // namespace

class CompanionOverlayTest : public CompanionTest {
  protected:
    void SetUp() override
    {
        CompanionTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(clock.Started()) << clock.Error();
        ASSERT_TRUE(CreateDirectoryW((served / L"tools").c_str(), nullptr));
        // The time server is the Daytime stand-in.
        std::string deploy = ReadFileBytes(install / L"deploy.ini");
        const std::string closedPort = "TimeServerPort=9\r\n";
        const size_t at = deploy.find(closedPort);
        ASSERT_NE(at, std::string::npos);
        deploy.replace(at, closedPort.size(),
                       "TimeServerPort=" + std::to_string(clock.Port("daytime")) + "\r\n");
        ASSERT_TRUE(WriteFileBytes(install / L"deploy.ini", deploy));
        GetLocalTime(&today);
    }

    bool ServeTimetable(const std::string& events)
    {
        return WriteFileBytes(served / L"tools\\gwxml2.xml", Timetable(events));
    }

    // The Daytime stand-in answers with the moment of today (in the local calendar) that reads
    // hour:minute:second in China, after `stallSeconds`.
    bool SetNetworkTime(int hour, int minute, int second, int stallSeconds = 0)
    {
        SYSTEMTIME china = today;
        china.wHour = static_cast<WORD>(hour);
        china.wMinute = static_cast<WORD>(minute);
        china.wSecond = static_cast<WORD>(second);
        china.wMilliseconds = 0;
        FILETIME asFile;
        SystemTimeToFileTime(&china, &asFile);
        ULARGE_INTEGER ticks;
        ticks.LowPart = asFile.dwLowDateTime;
        ticks.HighPart = asFile.dwHighDateTime;
        ticks.QuadPart -= 8ULL * 3600 * 10000000; // UTC
        asFile.dwLowDateTime = ticks.LowPart;
        asFile.dwHighDateTime = ticks.HighPart;
        SYSTEMTIME utc;
        FileTimeToSystemTime(&asFile, &utc);
        char reply[100];
        snprintf(reply, sizeof reply, "56721 %02d-%02d-%02d %02d:%02d:%02d 00 0 0 50.0 UTC(NIST) *",
                 utc.wYear % 100, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond);
        std::string rule = std::string("\"body\": \"") + reply + "\"";
        if (stallSeconds > 0)
            rule += ", \"stall\": " + std::to_string(stallSeconds);
        return clock.SetFault("/", rule, "daytime");
    }

    // The overlay's window (the one with the row list), or the detail window ("retime1").
    HWND FindWindowWith(const wchar_t* control)
    {
        for (HWND window : ProcessWindows(orvane.Id(), L"MessageWnd")) {
            UiControlInfo info;
            if (UiProbe(window).Find(control, info))
                return window;
        }
        return nullptr;
    }
    HWND WaitForWindowWith(const wchar_t* control, DWORD timeoutMs = 20000)
    {
        HWND found = nullptr;
        WaitUntil([&] { return (found = FindWindowWith(control)) != nullptr; }, timeoutMs, 100);
        return found;
    }

    UiControlInfo OverlayControl(const std::wstring& name)
    {
        UiControlInfo info;
        if (overlay)
            UiProbe(overlay).Find(name, info);
        return info;
    }
    bool HasControl(const std::wstring& name)
    {
        UiControlInfo info;
        return overlay && UiProbe(overlay).Find(name, info);
    }
    std::wstring RowText(const wchar_t* prefix, int index)
    {
        return OverlayControl(Numbered(prefix, index)).text;
    }
    bool WaitForRowText(const wchar_t* prefix, int index, const std::wstring& text,
                        DWORD timeoutMs = 15000)
    {
        return WaitUntil([&] { return RowText(prefix, index) == text; }, timeoutMs, 100);
    }

    // Puts the mouse on a control of the overlay, as a person resting on it.
    void Hover(const std::wstring& name)
    {
        const RECT bounds = OverlayControl(name).bounds;
        const POINT screen = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
        // Wine does not move the pointer while another window holds it: until it is there.
        WaitUntil(
            [&] {
                POINT at = {};
                return SetCursorPos(screen.x, screen.y) && GetCursorPos(&at) && at.x == screen.x &&
                       at.y == screen.y;
            },
            3000, 100);
        const POINT client = ClientCentre(overlay, bounds);
        PostMessageW(overlay, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    }

    RECT WindowRect(HWND window)
    {
        RECT rect = {};
        GetWindowRect(window, &rect);
        return rect;
    }

    size_t Reports232() const
    {
        size_t count = 0;
        for (const std::string& report : UsageReports())
            count += report.find("&FeaturesID=232&") != std::string::npos;
        return count;
    }

    TempFolder unused;
    DevServer clock{unused.Path(), {"daytime"}};
    SYSTEMTIME today = {};
    HWND overlay = nullptr;
};

TEST_F(CompanionOverlayTest, RowsCountdownsAlarmCopyAndDetailFollowTheNetworkTime)
{
    // The rows are first ordered by the local clock (the offset is not known yet) and then moved
    // on by network time: every event lies on one side of the local time, so both agree.
    const int base = today.wHour >= 12 ? 3 : 15;
    std::string events = EventXml("晶化巨龙", "80", "[&amp;BNABAAA=]", TimeText(base, 5)) +
                         EventXml("烈焰萨满", "30", "[&amp;BO4CAAA=]", TimeText(base, 5)) +
                         EventXml("海岸守卫", "25", "[&amp;BNIEAAA=]", TimeText(base, 25));
    std::vector<std::string> beastTimes;
    for (int i = 0; i < 7; ++i)
        beastTimes.push_back(TimeText(base + i, 45));
    events += EventXml("沼泽巨兽", "45", "[&amp;BKoBAAA=]", beastTimes[0]) +
              EventXml("暗影行者", "60", "[&amp;BPcAAAA=]", TimeText(base + 1, 5));
    for (int i = 1; i < 7; ++i)
        events += EventXml("沼泽巨兽", "45", "[&amp;BKoBAAA=]", beastTimes[i]);
    ASSERT_TRUE(ServeTimetable(events));
    // Ten seconds before the first two events start.
    ASSERT_TRUE(SetNetworkTime(base, 4, 50));

    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    // The news area has given up on its page (Wine has no browser engine here).
    WaitUntil([&] { return Count(LogRecords(), "uicpp:news page unavailable") == 1; }, 10000, 200);
    ASSERT_TRUE(Click(L"UIDPS"));
    overlay = WaitForWindowWith(L"waiKuang");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(WaitForChecked(L"UIDPS", true));
    EXPECT_EQ(ReadFileBytes(install / L"user\\gwxml2.xml"), Timetable(events));

    // One row per event, in the timetable's order, moved on to the network's day.
    EXPECT_TRUE(WaitForRowText(L"TimeNum", 4, Wide(beastTimes[0])));
    const std::wstring labels[] = {kDragon, kShaman, kGuard, kBeast, kWalker};
    const wchar_t* codes[] = {L"[&BNABAAA=]", L"[&BO4CAAA=]", L"[&BNIEAAA=]", L"[&BKoBAAA=]",
                              L"[&BPcAAAA=]"};
    const std::string starts[] = {TimeText(base, 5), TimeText(base, 5), TimeText(base, 25),
                                  beastTimes[0], TimeText(base + 1, 5)};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(RowText(L"eventName", i), labels[i - 1]) << i;
        EXPECT_EQ(RowText(L"codeNum", i), codes[i - 1]) << i;
        EXPECT_EQ(RowText(L"TimeNum", i), Wide(starts[i - 1])) << i;
        EXPECT_TRUE(OverlayControl(Numbered(L"CkBoxTime", i)).Checked()) << i;
    }
    EXPECT_FALSE(HasControl(L"eventName6"));
    // Countdowns run from the Daytime time: 20 minutes and 10 seconds to the third event.
    std::optional<int> third;
    EXPECT_TRUE(WaitUntil(
        [&] {
            third = CountdownSeconds(RowText(L"TimeClockNum", 3));
            return third && *third <= 20 * 60 + 9 && *third >= 20 * 60 - 30;
        },
        10000, 200))
        << (third ? *third : -1);
    const std::vector<std::string> records = LogRecords();
    EXPECT_EQ(Count(records, "pingset start"), 1u);
    EXPECT_GE(CountStartingWith(records, "clock:set refused, offset "), 1u);

    // The first two events start together a few seconds later: both alarm switches flash.
    EXPECT_TRUE(WaitForRowText(L"TimeClockNum", 1, L"已开始", 20000));
    EXPECT_EQ(RowText(L"TimeClockNum", 2), L"已开始");
    const RECT first = OverlayControl(L"CkBoxTime1").bounds;
    const RECT second = OverlayControl(L"CkBoxTime2").bounds;
    const RECT still = OverlayControl(L"CkBoxTime3").bounds;
    Colour lowest{255, 255, 255}, highest{0, 0, 0};
    int apart = 0, mostDifferentFromRow2 = 0;
    for (int sample = 0; sample < 12; ++sample) {
        const Colour one = MeanColour(first), two = MeanColour(second);
        mostDifferentFromRow2 = std::max(mostDifferentFromRow2, Distance(one, two));
        apart = std::max(apart, Distance(one, MeanColour(still)));
        if (one.r + one.g + one.b < lowest.r + lowest.g + lowest.b)
            lowest = one;
        if (one.r + one.g + one.b > highest.r + highest.g + highest.b)
            highest = one;
        Sleep(250);
    }
    EXPECT_GT(Distance(lowest, highest), 30) << "row 1's switch does not flash";
    EXPECT_GT(apart, 30) << "row 1's switch looks like a switch at rest";
    EXPECT_LT(mostDifferentFromRow2, 30) << "row 2's switch does not flash with row 1's";
    EXPECT_EQ(Count(LogRecords(), "xuanfu:alarm"), 1u) // the sound plays once
        << testing::PrintToString(LogRecords()) << " countdowns "
        << testing::PrintToString(RowText(L"TimeClockNum", 1)) << " "
        << testing::PrintToString(RowText(L"TimeClockNum", 3));

    // A click on a map code copies the chat line.
    ASSERT_TRUE(UiProbe(overlay).Click(L"codeNum3"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ClipboardText() == L"海岸守卫[&BNIEAAA=]刷新时间: " + Wide(starts[2]) +
                                          L" 数据来源于30418激战2Tavrin";
        },
        5000))
        << testing::PrintToString(ClipboardText());

    // Resting on a name opens the detail window beside the overlay.
    Hover(L"eventName4");
    HWND detail = WaitForWindowWith(L"retime1", 10000);
    ASSERT_NE(detail, nullptr);
    const RECT overlayAt = WindowRect(overlay);
    EXPECT_EQ(WindowRect(detail).left, overlayAt.right + 5);
    EXPECT_EQ(WindowRect(detail).top, overlayAt.top + 5);
    {
        UiProbe probe(detail);
        const auto line = [&](const std::string& a, const std::string& b) {
            const std::string one = a + " " + b;
            return Wide(one.size() < 11 ? a + "  " + b : one);
        };
        const std::wstring lines[] = {line(beastTimes[0], beastTimes[1]),
                                      line(beastTimes[2], beastTimes[3]),
                                      line(beastTimes[4], beastTimes[5]),
                                      line(beastTimes[6], ""),
                                      L"  ",
                                      L"  "};
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(probe.Text(Numbered(L"retime", i)), lines[i - 1]) << i;
        EXPECT_EQ(probe.Text(L"Region"), L"沼泽巨兽之地");
        EXPECT_EQ(probe.Text(L"AttackUrl"), L"攻略");
    }
    // Moving the overlay closes it; near the right edge it opens on the overlay's left.
    SetWindowPos(overlay, nullptr, GetSystemMetrics(SM_CXSCREEN) - 260, overlayAt.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(detail); }, 5000));
    Hover(L"eventName2");
    detail = WaitForWindowWith(L"retime1", 10000);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(WindowRect(detail).left, WindowRect(overlay).left - 325);
    EXPECT_EQ(UiProbe(detail).Text(L"retime1"), Wide(starts[1]) + L"  ");
    // The mouse leaving both windows closes it.
    SetCursorPos(5, 5);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(detail); }, 5000));

    // Closing the overlay reports its use. Network time then is shortly before the next
    // timetable's first event.
    const int later = (base + 2) % 24;
    ASSERT_TRUE(SetNetworkTime(later, 9, 0));
    const size_t offsetsBefore = CountStartingWith(LogRecords(), "clock:set refused, offset ");
    ASSERT_TRUE(UiProbe(overlay).Click(L"closewndbtn"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(overlay); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return Reports232() == 1; }, 15000));
    EXPECT_TRUE(WaitForChecked(L"UIDPS", false));
    // The close button and the switch each start one more synchronisation.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return CountStartingWith(LogRecords(), "clock:set refused, offset ") ==
                   offsetsBefore + 2;
        },
        15000));

    // Reopened, the rows follow the offset measured at closing. The overlay's own synchronisation
    // then finds network time past the first event's alarm: the rows reload and move, and the
    // muted event stays muted where it lands.
    const std::string second_events =
        EventXml("晶化巨龙", "80", "[&amp;BNABAAA=]", TimeText(later, 10)) +
        EventXml("烈焰萨满", "30", "[&amp;BO4CAAA=]", TimeText(later, 30)) +
        EventXml("海岸守卫", "25", "[&amp;BNIEAAA=]", TimeText(later, 50));
    ASSERT_TRUE(ServeTimetable(second_events));
    ASSERT_TRUE(SetNetworkTime(later, 15, 10, 4));
    ASSERT_TRUE(Click(L"UIDPS"));
    overlay = WaitForWindowWith(L"waiKuang");
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(RowText(L"eventName", 1), kDragon);
    ASSERT_EQ(RowText(L"eventName", 2), kShaman);
    ASSERT_TRUE(UiProbe(overlay).Click(L"CkBoxTime2"));
    EXPECT_TRUE(WaitUntil([&] { return !OverlayControl(L"CkBoxTime2").Checked(); }, 5000));
    // Muted text is grey (0x4A4949), the rest gold (0xCEAF80).
    const auto grey = [&](int row) {
        return Brightest(OverlayControl(Numbered(L"eventName", row)).bounds) < 300;
    };
    const auto gold = [&](int row) {
        return Brightest(OverlayControl(Numbered(L"eventName", row)).bounds) > 400;
    };
    EXPECT_TRUE(WaitUntil([&] { return grey(2); }, 3000));
    EXPECT_TRUE(gold(1));
    EXPECT_TRUE(WaitForRowText(L"eventName", 1, kShaman, 15000));
    EXPECT_EQ(RowText(L"eventName", 2), kGuard);
    EXPECT_EQ(RowText(L"eventName", 3), kDragon);
    EXPECT_FALSE(OverlayControl(L"CkBoxTime1").Checked());
    EXPECT_TRUE(OverlayControl(L"CkBoxTime2").Checked());
    EXPECT_TRUE(OverlayControl(L"CkBoxTime3").Checked());
    EXPECT_TRUE(WaitUntil([&] { return grey(1) && gold(2) && gold(3); }, 3000))
        << Brightest(OverlayControl(L"eventName1").bounds) << " "
        << Brightest(OverlayControl(L"eventName2").bounds);
    EXPECT_GE(Count(LogRecords(), "xuanfu:rows reloaded"), 1u);

    // A second click on the switch closes it.
    ASSERT_TRUE(Click(L"UIDPS"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(overlay); }, 10000));
    EXPECT_TRUE(WaitForChecked(L"UIDPS", false));
    EXPECT_TRUE(WaitUntil([&] { return Reports232() == 2; }, 15000));
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionOverlayTest, ABrokenOrMissingTimetableLeavesTheOverlayEmptyAndShutdownClosesIt)
{
    // A timetable that is not well-formed XML: no rows and no message.
    ASSERT_TRUE(WriteFileBytes(served / L"tools\\gwxml2.xml", "<Events><Event EventName=\"x\""));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    ASSERT_TRUE(Click(L"UIDPS"));
    overlay = WaitForWindowWith(L"waiKuang");
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(WaitUntil([&] { return FindWindowWith(L"messagebox") != nullptr; }, 2000));
    EXPECT_FALSE(HasControl(L"eventName1"));
    ASSERT_TRUE(Click(L"UIDPS"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(overlay); }, 10000));
    EXPECT_TRUE(WaitForChecked(L"UIDPS", false));

    // Nothing served at the timetable's address: the download fails, and the copy from before is
    // neither read nor changed.
    ASSERT_TRUE(DeleteFileW((served / L"tools\\gwxml2.xml").c_str()));
    ASSERT_TRUE(Click(L"UIDPS"));
    const SeenBox box = WaitForBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.header, L"错误");
    EXPECT_EQ(box.message, AsShownInABox(L"\n\t网络连接错误"));
    EXPECT_FALSE(box.cancelShown);
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    overlay = WaitForWindowWith(L"waiKuang");
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(HasControl(L"eventName1"));
    EXPECT_EQ(ReadFileBytes(install / L"user\\gwxml2.xml"), "<Events><Event EventName=\"x\"");

    // Closing the main window closes the open overlay first and ends cleanly.
    EXPECT_TRUE(ClosesCleanly());
    EXPECT_FALSE(IsWindow(overlay));
}

TEST_F(CompanionOverlayTest, AtLargeDisplayScalesTheHoveredRowOpensItsDetailBesideTheOverlay)
{
    ReadRawPixels();
    const int base = today.wHour >= 12 ? 3 : 15;
    const char* const names[] = {"晶化巨龙", "烈焰萨满", "海岸守卫",
                                 "沼泽巨兽", "暗影行者", "深海巨蛇"};
    std::string events;
    for (int i = 0; i < 6; ++i)
        events += EventXml(names[i], "80", "[&amp;BNABAAA=]", TimeText(base + i, 15));
    ASSERT_TRUE(ServeTimetable(events));
    ASSERT_TRUE(SetNetworkTime(base, 0, 0));
    RECT workArea = {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);

    for (const int dpi : {144, 192}) {
        SCOPED_TRACE(dpi);
        {
            DisplayDensity density(static_cast<DWORD>(dpi));
            ASSERT_TRUE(density.IsSet());
            ASSERT_TRUE(Start());
            ASSERT_NE(WaitForMainWindow(), nullptr);
        }
        // At 200 % the main window is larger than the test's screen: Wine takes a window that
        // covers the screen for a full-screen one and keeps the pointer to it.
        SetWindowPos(mainWindow, nullptr, screenWidth / 2, screenHeight / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(Click(L"UIDPS"));
        overlay = WaitForWindowWith(L"waiKuang");
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(WaitForRowText(L"eventName", 6, L"深海巨蛇 lv:80"));
        const int overlayWidth = WindowRect(overlay).right - WindowRect(overlay).left;
        EXPECT_NEAR(overlayWidth, 250 * dpi / 96, 2) << "the overlay is not drawn at this scale";
        const int gap = static_cast<int>(std::lround(5 * dpi / 96.0));

        // Left of the middle there is room on the right; at the right edge only on the left.
        const struct {
            const char* what;
            int left;
            bool toTheRight;
        } places[] = {
            {"left of the middle", screenWidth / 4 - overlayWidth / 2, true},
            {"at the right edge", screenWidth - overlayWidth - 10, false},
        };
        for (const auto& place : places) {
            SCOPED_TRACE(place.what);
            SetWindowPos(overlay, nullptr, place.left, WindowRect(overlay).top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ASSERT_TRUE(WaitUntil([&] { return FindWindowWith(L"retime1") == nullptr; }, 5000));
            const RECT at = WindowRect(overlay);
            for (const int row : {1, 3, 6}) {
                SCOPED_TRACE(row);
                Hover(Numbered(L"eventName", row));
                const std::wstring region = FromUtf8(names[row - 1]) + L"之地";
                HWND detail = nullptr;
                EXPECT_TRUE(WaitUntil(
                    [&] {
                        detail = FindWindowWith(L"retime1");
                        return detail && UiProbe(detail).Text(L"Region") == region;
                    },
                    10000))
                    << (detail ? testing::PrintToString(UiProbe(detail).Text(L"Region")) : "");

                if (!detail)
                    continue;
                const RECT shown = WindowRect(detail);
                const int width = shown.right - shown.left, height = shown.bottom - shown.top;
                EXPECT_NEAR(width, 320 * dpi / 96, 2) << "the detail is not drawn at this scale";
                EXPECT_EQ(shown.left, place.toTheRight ? at.right + gap : at.left - gap - width);
                const int top = std::max<int>(
                    workArea.top, std::min<int>(at.top + gap, workArea.bottom - height));
                EXPECT_EQ(shown.top, top);
                EXPECT_GE(shown.left, 0);
                EXPECT_GE(shown.top, 0);
                EXPECT_LE(shown.right, screenWidth);
                EXPECT_LE(shown.bottom, screenHeight);
            }
        }
        EXPECT_TRUE(ClosesCleanly());
    }
}

// The download runs beside both windows: a content server that keeps the overlay waiting keeps
// nothing else waiting, and quitting while its error box is open ends the program cleanly.
TEST_F(CompanionOverlayTest, AStallingContentServerHoldsNothingUpAndQuittingClosesTheErrorBox)
{
    ASSERT_TRUE(ServeTimetable(EventXml("晶化巨龙", "80", "[&amp;BNABAAA=]", "12:00")));
    ASSERT_TRUE(server.SetFault("/tools/gwxml2.xml", R"("stall": 40)"));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    WaitUntil([&] { return Count(LogRecords(), "uicpp:news page unavailable") == 1; }, 10000, 200);

    ASSERT_TRUE(Click(L"UIDPS"));
    const auto clicked = std::chrono::steady_clock::now();
    // The overlay's switch shows checked once its click is being handled.
    EXPECT_TRUE(WaitForChecked(L"UIDPS", true, 2000));
    ASSERT_TRUE(Click(L"UICheckGuoti"));
    EXPECT_TRUE(WaitForChecked(L"UICheckGuoti", true, 2000));
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(2));
    EXPECT_EQ(Setting(L"IsCheckGuoti", L"isCheck"), L"1");

    // The overlay shows at once, saying that it is loading.
    overlay = WaitForWindowWith(L"waiKuang", 5000);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(OverlayControl(L"loading").text, L"正在加载…");
    EXPECT_FALSE(HasControl(L"eventName1"));

    // Closed while it waits, it goes at once, its download left to end alone.
    ASSERT_TRUE(Click(L"UIDPS"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(overlay); }, 3000));
    EXPECT_TRUE(WaitForChecked(L"UIDPS", false, 2000));

    // A server that answers late: the rows follow the loading line.
    ASSERT_TRUE(server.SetFault("/tools/gwxml2.xml", R"("stall": 3)"));
    ASSERT_TRUE(Click(L"UIDPS"));
    overlay = WaitForWindowWith(L"waiKuang", 5000);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(OverlayControl(L"loading").text, L"正在加载…");
    EXPECT_TRUE(WaitForRowText(L"eventName", 1, kDragon, 30000));
    EXPECT_FALSE(HasControl(L"loading"));
    ASSERT_TRUE(Click(L"UIDPS"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(overlay); }, 5000));

    // One that never answers in time.
    ASSERT_TRUE(server.SetFault("/tools/gwxml2.xml", R"("stall": 40)"));
    ASSERT_TRUE(Click(L"UIDPS"));
    overlay = WaitForWindowWith(L"waiKuang", 5000);
    ASSERT_NE(overlay, nullptr);

    // The download gives up on the server: the error box, and the loading line goes.
    const SeenBox box = WaitForBoxOf(orvane.Id(), 60000);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.header, L"错误");
    EXPECT_EQ(box.message, AsShownInABox(L"\n\t网络连接错误"));
    EXPECT_FALSE(HasControl(L"loading"));
    EXPECT_FALSE(HasControl(L"eventName1"));

    const HWND menu = OpenTrayMenu();
    ASSERT_NE(menu, nullptr) << "no tray menu";
    ASSERT_TRUE(UiProbe(menu).Click(L"退出"));
    EXPECT_TRUE(EndsCleanly(30000));
    EXPECT_FALSE(IsWindow(box.window));
}

TEST_F(CompanionOverlayTest, OnceEveryEventHasPassedTheRowsStayAndACopyNeedsTheClipboard)
{
    // Network time late in the evening; every occurrence lies earlier that day.
    ASSERT_TRUE(ServeTimetable(EventXml("晶化巨龙", "80", "[&amp;BNABAAA=]", "1:00") +
                               EventXml("烈焰萨满", "30", "[&amp;BO4CAAA=]", "5:00") +
                               EventXml("晶化巨龙", "80", "[&amp;BNABAAA=]", "20:00")));
    ASSERT_TRUE(SetNetworkTime(23, 30, 0));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    ASSERT_TRUE(Click(L"UIDPS"));
    overlay = WaitForWindowWith(L"waiKuang");
    ASSERT_NE(overlay, nullptr);

    // Each event shows its last occurrence, in the order the names first appear.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return CountStartingWith(LogRecords(), "clock:set refused, offset ") >= 1 &&
                   RowText(L"TimeNum", 1) == L"20:00" && RowText(L"TimeClockNum", 1) == L"已开始" &&
                   RowText(L"TimeClockNum", 2) == L"已开始";
        },
        20000));
    Sleep(2000);
    const std::vector<std::wstring> rows = {RowText(L"eventName", 1), RowText(L"TimeNum", 1),
                                            RowText(L"eventName", 2), RowText(L"TimeNum", 2)};
    EXPECT_EQ(rows, (std::vector<std::wstring>{kDragon, L"20:00", kShaman, L"5:00"}));
    const size_t reloadsBefore = Count(LogRecords(), "xuanfu:rows reloaded");

    // A minute on, the copy has not been read again every second and the rows are the same.
    Sleep(60000);
    EXPECT_LE(Count(LogRecords(), "xuanfu:rows reloaded"), reloadsBefore + 2);
    EXPECT_EQ(rows, (std::vector<std::wstring>{RowText(L"eventName", 1), RowText(L"TimeNum", 1),
                                               RowText(L"eventName", 2), RowText(L"TimeNum", 2)}));

    // A copy while another window holds the clipboard copies nothing and says nothing.
    const std::wstring line = L"晶化巨龙[&BNABAAA=]刷新时间: 20:00 数据来源于30418激战2Tavrin";
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.IsOpen());
        ASSERT_TRUE(UiProbe(overlay).Click(L"codeNum1"));
        EXPECT_FALSE(
            WaitUntil([&] { return Count(LogRecords(), "xuanfu:code balloon") > 0; }, 3000));
    }
    EXPECT_NE(ClipboardText(), line);
    ASSERT_TRUE(UiProbe(overlay).Click(L"codeNum1"));
    EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == line; }, 5000))
        << testing::PrintToString(ClipboardText());
    EXPECT_TRUE(WaitUntil([&] { return Count(LogRecords(), "xuanfu:code balloon") == 1; }, 5000));
    EXPECT_TRUE(ClosesCleanly());
}
