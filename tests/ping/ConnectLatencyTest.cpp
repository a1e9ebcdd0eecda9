#include "ConnectLatency.h"
#include "LatencyMeasurer.h"
#include "LocalTcpServer.h"
#include "ServerList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::wstring LocalAddress(unsigned short port)
{
    return L"127.0.0.1:" + std::to_wstring(port);
}

TEST(ConnectLatency, AListeningServerAnswersWithinAFewMilliseconds)
{
    LocalTcpServer server({});
    ASSERT_NE(server.Port(), 0);
    std::atomic<bool> stopping{false};
    const int latency = MeasureConnectLatency(LocalAddress(server.Port()), stopping);
    EXPECT_GE(latency, 0);
    EXPECT_LE(latency, 50); // loopback; the bound only tells a measurement from a time-out
}

TEST(ConnectLatency, UnusableAddressesAndClosedPortsAreUnreachable)
{
    std::atomic<bool> stopping{false};
    EXPECT_EQ(MeasureConnectLatency(LocalAddress(ClosedLocalPort()), stopping),
              kUnreachableLatency);
    EXPECT_EQ(MeasureConnectLatency(L"127.0.0.1:notaport", stopping), kUnreachableLatency);
    EXPECT_EQ(MeasureConnectLatency(L"", stopping), kUnreachableLatency);
}

TEST(ConnectLatency, AnUnansweredHandshakeEndsAtTheProbeTimeOut)
{
    UnansweringTcpServer server;
    ASSERT_NE(server.Port(), 0);
    std::atomic<bool> stopping{false};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MeasureConnectLatency(LocalAddress(server.Port()), stopping), kUnreachableLatency);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(kLatencyProbeTimeoutMs - 100));
    EXPECT_LT(waited, std::chrono::milliseconds(kLatencyProbeTimeoutMs + 3000));
}

TEST(ConnectLatency, AHandshakeAnsweredOnlyAtItsRetransmissionMeasuresThatRoundTrip)
{
    // The first handshake packet is dropped; the client's system sends it again after its initial
    // retransmission time-out (one second on the Linux kernel beneath Wine), which then is the
    // round trip the probe must report.
    UnansweringTcpServer server(300);
    std::atomic<bool> stopping{false};
    const int latency = MeasureConnectLatency(LocalAddress(server.Port()), stopping);
    EXPECT_GE(latency, 990);
    EXPECT_LE(latency, 1300);
}

TEST(ConnectLatency, TheMeasurerFillsTheListFromRealConnections)
{
    LocalTcpServer open({});
    UnansweringTcpServer silent;
    const unsigned short closed = ClosedLocalPort();
    ServerList list;
    list.Replace({{L"开放", LocalAddress(open.Port()), kUnmeasuredLatency},
                  {L"关闭", LocalAddress(closed), kUnmeasuredLatency},
                  {L"无应答", LocalAddress(silent.Port()), kUnmeasuredLatency}});
    LatencyMeasurer measurer(list, MeasureConnectLatency, 1h);
    measurer.Start();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (list.LatencyOf(LocalAddress(silent.Port())) == kUnmeasuredLatency &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    measurer.Stop();
    const std::vector<ServerEntry> entries = list.Entries();
    EXPECT_GE(entries[0].latency, 0);
    EXPECT_LE(entries[0].latency, 50);
    EXPECT_EQ(entries[1].latency, kUnreachableLatency);
    EXPECT_EQ(entries[2].latency, kUnreachableLatency);
}

TEST(ConnectLatency, StoppingCutsAWaitingProbeShort)
{
    UnansweringTcpServer server;
    ServerList list;
    list.Replace({{L"无应答", LocalAddress(server.Port()), kUnmeasuredLatency}});
    LatencyMeasurer measurer(list, MeasureConnectLatency, 1h);
    measurer.Start();
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    measurer.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(list.LatencyOf(LocalAddress(server.Port())), kUnmeasuredLatency);
}

// Opened once by one thread, waited for by others.
class Gate {
  public:
    void Open()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    bool WaitOpen(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, limit, [this] { return m_open; });
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A resolver that answers only when the test lets it (or after a minute); shared with the lookup
// thread, which the probe may leave behind.
struct HeldLookup {
    std::shared_ptr<Gate> entered = std::make_shared<Gate>();
    std::shared_ptr<Gate> release = std::make_shared<Gate>();
    HostLookup Lookup() const
    {
        return [entered = entered, release = release](const std::wstring&) {
            entered->Open();
            release->WaitOpen(60s);
            return std::vector<std::wstring>{L"127.0.0.1"};
        };
    }
};

TEST(ConnectLatency, ANameIsConnectedAtTheAddressItsLookupGives)
{
    LocalTcpServer server({});
    std::atomic<bool> stopping{false};
    std::vector<std::wstring> asked;
    const HostLookup lookup = [&asked](const std::wstring& host) {
        asked.push_back(host);
        return host == L"game.example" ? std::vector<std::wstring>{L"127.0.0.1"}
                                       : std::vector<std::wstring>{};
    };
    const std::wstring port = std::to_wstring(server.Port());
    EXPECT_GE(MeasureConnectLatencyWith(lookup, L"game.example:" + port, stopping), 0);
    EXPECT_EQ(MeasureConnectLatencyWith(lookup, L"unknown.example:" + port, stopping),
              kUnreachableLatency);
    // Numeric addresses never reach the resolver.
    EXPECT_GE(MeasureConnectLatencyWith(lookup, L"127.0.0.1:" + port, stopping), 0);
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"game.example", L"unknown.example"}));
}

// A resolver that does not answer makes the server unreachable after the probe's time, not
// never.
TEST(ConnectLatency, AnUnansweredLookupEndsAtTheProbeTimeOut)
{
    HeldLookup held;
    std::atomic<bool> stopping{false};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MeasureConnectLatencyWith(held.Lookup(), L"slow.example:6112", stopping),
              kUnreachableLatency);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(kLatencyProbeTimeoutMs) + 3s);
    held.release->Open();
}

// Closing the companion stops the measurer from the main window's final message: a probe held in
// a name lookup must not keep it waiting.
TEST(ConnectLatency, StoppingTheMeasurerNeverWaitsForAHostLookup)
{
    HeldLookup held;
    ServerList list;
    list.Replace({{L"命名", L"slow.example:6112", kUnmeasuredLatency}});
    LatencyMeasurer measurer(
        list,
        [lookup = held.Lookup()](const std::wstring& address, const std::atomic<bool>& stopping) {
            return MeasureConnectLatencyWith(lookup, address, stopping);
        },
        1h);
    measurer.Start();
    ASSERT_TRUE(held.entered->WaitOpen(10s));
    const auto start = std::chrono::steady_clock::now();
    measurer.Stop();
    // Far below the lookup's own time limit: the stop abandons the lookup.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(list.LatencyOf(L"slow.example:6112"), kUnmeasuredLatency);
    held.release->Open();
}

} // namespace
