#include "ConnectLatency.h"
#include "LatencyMeasurer.h"
#include "LocalTcpServer.h"
#include "ServerList.h"

#include <gtest/gtest.h>

#include <chrono>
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

} // namespace
