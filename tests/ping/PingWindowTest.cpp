// The ping window in this process on the build's skin, fed by a latency measurer whose probe
// answers from a table, read as a person sees it: the label's text through the accessibility
// tree, its colour from the screen.
#include "CPingWnd.h"
#include "LatencyMeasurer.h"
#include "PingDisplay.h"
#include "ScopedTestLog.h"
#include "ScreenPixels.h"
#include "ServerList.h"
#include "UiProbe.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

using namespace std::chrono_literals;

namespace {

// What the probe measures for each server.
const std::map<std::wstring, int> kMeasured = {
    {L"10.0.0.1:6112", 100},
    {L"10.0.0.2:6112", 101},
    {L"10.0.0.3:6112", kUnreachableLatency},
};

int TableProbe(const std::wstring& address, const std::atomic<bool>&)
{
    const auto found = kMeasured.find(address);
    return found == kMeasured.end() ? kUnreachableLatency : found->second;
}

struct SeenLabel {
    std::wstring text;
    std::uint32_t colour = 0xFFFFFFFF; // kPingGoodColour, kPingBadColour or neither
};

SeenLabel Look(HWND window)
{
    SeenLabel seen;
    UiProbe probe(window);
    UiControlInfo label;
    if (!window || !probe.Find(L"numPING", label))
        return seen;
    seen.text = label.text;
    seen.colour = DrawnColourOf(label.bounds, kPingGoodColour, kPingBadColour);
    return seen;
}

class PingWindowTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        theServerList.Replace({{L"一区", L"10.0.0.1:6112", kUnmeasuredLatency},
                               {L"二区", L"10.0.0.2:6112", kUnmeasuredLatency},
                               {L"三区", L"10.0.0.3:6112", kUnmeasuredLatency}});
        measurer.Start();
        ASSERT_TRUE(PumpUntil(
            [] {
                for (const ServerEntry& entry : theServerList.Entries())
                    if (entry.latency == kUnmeasuredLatency)
                        return false;
                return true;
            },
            5000));
    }
    void TearDown() override
    {
        CPingWnd::CloseOpen();
        EXPECT_EQ(CPingWnd::OpenWindow(), nullptr);
        measurer.Stop();
        theServerList.Replace({});
    }

    // Pumps until the open window's label shows `text` in `colour`; what it showed last.
    SeenLabel WaitForLabel(const std::wstring& text, std::uint32_t colour, unsigned timeoutMs)
    {
        SeenLabel seen;
        PumpUntil(
            [&] {
                seen = Look(CPingWnd::OpenWindow());
                return seen.text == text && seen.colour == colour;
            },
            timeoutMs);
        return seen;
    }

    size_t Occurrences(const std::string& marker) const
    {
        const std::string text = log.Text();
        size_t count = 0;
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
            ++count;
        return count;
    }

    ComApartment com;
    ScopedTestLog log;
    LatencyMeasurer measurer{theServerList, TableProbe, 50ms};
};

} // namespace

TEST_F(PingWindowTest, ShowsTheMeasuredValueInItsColourAndFollowsEachNewServer)
{
    const struct {
        const wchar_t* address;
        const wchar_t* text;
        std::uint32_t colour;
    } servers[] = {
        {L"", L"Ping:0 ms", kPingGoodColour}, // no entry: nothing shown yet
        {L"10.0.0.1:6112", L"Ping:100 ms", kPingGoodColour},
        {L"10.0.0.2:6112", L"Ping:101 ms", kPingBadColour},
        {L"10.0.0.3:6112", L"Ping:-1 ms", kPingBadColour},
        {L"10.9.9.9:6112", L"Ping:-1 ms", kPingBadColour}, // no entry: the last value stays
        {L"10.0.0.1:6112", L"Ping:100 ms", kPingGoodColour},
    };
    HWND first = nullptr;
    for (const auto& server : servers) {
        SCOPED_TRACE(testing::Message() << std::string(server.text, server.text + 12));
        const auto asked = std::chrono::steady_clock::now();
        CPingWnd::ShowFor(server.address);
        const SeenLabel seen = WaitForLabel(server.text, server.colour, 4000);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - asked)
                              .count();
        EXPECT_EQ(seen.text, server.text);
        EXPECT_EQ(seen.colour, server.colour) << std::hex << seen.colour;
        EXPECT_LT(took, 2000);
        // One window all along: later requests only move it to another server.
        if (!first)
            first = CPingWnd::OpenWindow();
        EXPECT_EQ(CPingWnd::OpenWindow(), first);
        EXPECT_EQ(ThreadWindows(L"MessageWnd").size(), 1u);
    }
    ASSERT_NE(first, nullptr);
    const LONG_PTR exStyle = GetWindowLongPtrW(first, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);
}

TEST_F(PingWindowTest, ComesBackAboveATopMostWindowShownLater)
{
    CPingWnd::ShowFor(L"10.0.0.1:6112");
    ASSERT_EQ(WaitForLabel(L"Ping:100 ms", kPingGoodColour, 4000).text, L"Ping:100 ms");
    const HWND ping = CPingWnd::OpenWindow();
    RECT frame;
    GetWindowRect(ping, &frame);
    // Another program's always-on-top window right over it.
    HWND other = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP,
                                 frame.left, frame.top, frame.right - frame.left,
                                 frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ShowWindow(other, SW_SHOWNOACTIVATE);
    SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(IsAbove(other, ping));
    EXPECT_TRUE(PumpUntil([&] { return IsAbove(ping, other); }, 1500));
    // Raised, not moved or activated.
    RECT after;
    GetWindowRect(ping, &after);
    EXPECT_EQ(after.left, frame.left);
    EXPECT_EQ(after.top, frame.top);
    // Seen again on the screen once the window it covered repaints, which follows the raise.
    EXPECT_EQ(WaitForLabel(L"Ping:100 ms", kPingGoodColour, 1500).colour, kPingGoodColour);
    DestroyWindow(other);
}

TEST_F(PingWindowTest, ClosingEndsTheWorkerAndLogsItsEndAndALaterRequestOpensANewWindow)
{
    CPingWnd::ShowFor(L"10.0.0.2:6112");
    ASSERT_EQ(WaitForLabel(L"Ping:101 ms", kPingBadColour, 4000).text, L"Ping:101 ms");
    // The window's thread busy for a while: the worker goes on queuing without waiting for it,
    // so the close below does not wait on a worker that waits on this thread.
    Sleep(1000);
    PostMessageW(CPingWnd::OpenWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return CPingWnd::OpenWindow() == nullptr; }, 3000));
    std::string text = log.Text();
    const size_t signal = text.find("PingWnd endTh signal send");
    const size_t over = text.find("CpingSet cl over");
    ASSERT_NE(signal, std::string::npos) << text;
    ASSERT_NE(over, std::string::npos) << text;
    EXPECT_LT(signal, over);
    EXPECT_EQ(text.find("PingSet th han is invi"), std::string::npos);
    EXPECT_TRUE(ThreadWindows(L"MessageWnd").empty());

    CPingWnd::ShowFor(L"10.0.0.3:6112");
    EXPECT_EQ(WaitForLabel(L"Ping:-1 ms", kPingBadColour, 4000).text, L"Ping:-1 ms");
    // Closed by the main window: the worker has ended and the window is gone on return.
    CPingWnd::CloseOpen();
    EXPECT_EQ(CPingWnd::OpenWindow(), nullptr);
    EXPECT_EQ(Occurrences("PingWnd endTh signal send"), 2u);
    EXPECT_EQ(Occurrences("CpingSet cl over"), 2u);
}
