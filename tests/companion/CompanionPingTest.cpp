// The ping window of the running companion, driven from outside under Wine and Xvfb against the
// game-server stand-in, whose list the companion fetches at start: 本机一区 completes handshakes,
// 无应答区 never answers them and 关闭区 refuses them. The label is read through the accessibility
// tree, its colour from the screen.
#include "CompanionFixture.h"
#include "Files.h"
#include "ScreenPixels.h"

#include <cwchar>
#include <functional>
#include <optional>

namespace {

constexpr UINT kOpenPing = 0x40E;
constexpr std::uint32_t kGood = 0x00A304;
constexpr std::uint32_t kBad = 0xC60000;

struct SeenLabel {
    std::wstring text;
    std::uint32_t colour = 0xFFFFFFFF; // kGood, kBad or neither
};

// The value of a "Ping:<value> ms" text.
std::optional<int> ValueOf(const std::wstring& text)
{
    int value = 0;
    wchar_t rest[8] = {};
    if (std::swscanf(text.c_str(), L"Ping:%d%7ls", &value, rest) != 2 ||
        std::wstring(rest) != L"ms")
        return std::nullopt;
    if (text != L"Ping:" + std::to_wstring(value) + L" ms")
        return std::nullopt;
    return value;
}

} // namespace

class CompanionPingTest : public CompanionTest {
  protected:
    void SetUp() override
    {
        CompanionTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(games.Started()) << games.Error();
        // The switches are restored from an existing configuration only.
        ASSERT_TRUE(CreateDirectoryW((install / L"user").c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(CreateDirectoryW((install / L"user\\default").c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(install / L"user\\default\\config.ini", ""));
    }

    // The companion's ping windows: its skinned windows that carry the label "numPING".
    std::vector<HWND> PingWindows()
    {
        std::vector<HWND> found;
        for (HWND window : ProcessWindows(orvane.Id(), L"MessageWnd")) {
            UiControlInfo label;
            if (UiProbe(window).Find(L"numPING", label))
                found.push_back(window);
        }
        return found;
    }

    HWND WaitForPingWindow(DWORD timeoutMs = 30000)
    {
        HWND window = nullptr;
        WaitUntil(
            [&] {
                const std::vector<HWND> windows = PingWindows();
                window = windows.empty() ? nullptr : windows.front();
                return window != nullptr;
            },
            timeoutMs, 100);
        return window;
    }

    static SeenLabel Look(HWND window)
    {
        SeenLabel seen;
        UiControlInfo label;
        if (!UiProbe(window).Find(L"numPING", label))
            return seen;
        seen.text = label.text;
        seen.colour = DrawnColourOf(label.bounds, kGood, kBad);
        return seen;
    }

    // Waits until the label shows a value for which `wanted` holds, drawn in `colour`.
    SeenLabel WaitForLabel(HWND window, const std::function<bool(int)>& wanted,
                           std::uint32_t colour, DWORD timeoutMs)
    {
        SeenLabel seen;
        WaitUntil(
            [&] {
                seen = Look(window);
                const std::optional<int> value = ValueOf(seen.text);
                return value && wanted(*value) && seen.colour == colour;
            },
            timeoutMs, 50);
        return seen;
    }

    // Stores the server the game side chose and asks for the ping window, as the game side does.
    void AskForPing(const wchar_t* server)
    {
        ASSERT_TRUE(WriteSetting(L"PingSet", L"lastServer", server));
        ASSERT_TRUE(PostMessageW(mainWindow, kOpenPing, 0, 0));
    }

    DevServer games{served.Path(), {"game_servers"}};
};

TEST_F(CompanionPingTest, OpensAtStartWithTheMeasuredValueFollowsTheChosenServerAndEndsCleanly)
{
    ASSERT_TRUE(WriteSetting(L"PingSet", L"xuanfuTurn", L"1"));
    ASSERT_TRUE(WriteSetting(L"PingSet", L"lastServer", L"无应答区"));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForMainWindow());

    // At start, for the stored server: unmeasured, the list says 999; measured, it never answers.
    const HWND ping = WaitForPingWindow();
    ASSERT_NE(ping, nullptr);
    SeenLabel seen = WaitForLabel(
        ping, [](int v) { return v == -1; }, kBad, 15000);
    EXPECT_EQ(seen.text, L"Ping:-1 ms");
    EXPECT_EQ(seen.colour, kBad) << std::hex << seen.colour;
    EXPECT_TRUE(GetWindowLongPtrW(ping, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // The game side chooses another server: the same window shows that server's real handshake
    // time on the loopback, in good time.
    struct Step {
        const wchar_t* server;
        std::function<bool(int)> wanted;
        std::uint32_t colour;
    };
    const Step steps[] = {
        {L"本机一区", [](int v) { return v >= 0 && v <= 100; }, kGood},
        {L"关闭区", [](int v) { return v == -1; }, kBad},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << (&step - steps));
        const DWORD asked = GetTickCount();
        AskForPing(step.server);
        seen = WaitForLabel(ping, step.wanted, step.colour, 5000);
        const DWORD took = GetTickCount() - asked;
        const std::optional<int> value = ValueOf(seen.text);
        ASSERT_TRUE(value) << "label: " << std::string(seen.text.begin(), seen.text.end());
        EXPECT_TRUE(step.wanted(*value)) << *value;
        EXPECT_EQ(seen.colour, step.colour) << std::hex << seen.colour;
        EXPECT_LT(took, 2000u);
        const std::vector<HWND> windows = PingWindows();
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows.front(), ping);
    }

    // Closed by the player: the worker ends before the window object goes.
    ASSERT_TRUE(PostMessageW(ping, WM_CLOSE, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(ping); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return Count(LogRecords(), "CpingSet cl over") == 1; }, 5000));
    EXPECT_TRUE(InOrder(LogRecords(), {"PingWnd endTh signal send", "CpingSet cl over"}));
    EXPECT_EQ(Count(LogRecords(), "PingSet th han is invi"), 0u);

    // A later request opens a new one, which the main window closes when it closes.
    ASSERT_TRUE(PostMessageW(mainWindow, kOpenPing, 0, 0));
    const HWND again = WaitForPingWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(WaitForLabel(
                  again, [](int v) { return v == -1; }, kBad, 5000)
                  .text,
              L"Ping:-1 ms");
    EXPECT_TRUE(ClosesCleanly());
    const std::vector<std::string> records = LogRecords();
    EXPECT_EQ(Count(records, "CpingSet cl over"), 2u);
    EXPECT_TRUE(
        InOrder(records, {"PingWnd endTh signal send", "CpingSet cl over",
                          "PingWnd endTh signal send", "CpingSet cl over", "uicpp:final begin"}));
}

// The picture for the documentation (docs/companion/make-ping-picture.sh runs it): the ping
// window over the main window. Not part of the test run.
TEST_F(CompanionPingTest, DISABLED_Picture)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"ORVANE_SCREENSHOT_DIR", folder, MAX_PATH), 0u);
    ASSERT_TRUE(WriteSetting(L"PingSet", L"xuanfuTurn", L"1"));
    ASSERT_TRUE(WriteSetting(L"PingSet", L"lastServer", L"本机一区"));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForMainWindow());
    const HWND ping = WaitForPingWindow();
    ASSERT_NE(ping, nullptr);
    WaitForLabel(
        ping, [](int v) { return v >= 0 && v <= 100; }, kGood, 15000);
    Sleep(1000);
    RECT frame;
    GetWindowRect(ping, &frame);
    InflateRect(&frame, 150, 70);
    ASSERT_TRUE(SaveScreenPicture(frame, std::wstring(folder) + L"\\ping-window.bmp"));
    EXPECT_TRUE(ClosesCleanly());
}
