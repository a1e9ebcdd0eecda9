#include "ProcessHandles.h"
#include "IPCToolClassNamePipe.h"
#include "PipeTestClient.h"
#include "PipeTestServer.h"
#include "PipeWire.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr std::uint32_t kFirstCode = 1000;

// One full round: every instance taken by a client, one record each way per client, then all
// leave and a sweep releases them. Returns false at the first thing lost.
::testing::AssertionResult RunRound(ServerWithClock& server, const std::wstring& name, int round)
{
    std::vector<PipeTestClient> clients(pipewire::kMaxInstances);
    for (std::uint32_t i = 0; i < clients.size(); ++i)
        if (clients[i].Register(name, kFirstCode + i) != kFirstCode + i)
            return ::testing::AssertionFailure()
                   << "round " << round << ": client " << i << " not registered";
    for (std::uint32_t i = 0; i < clients.size(); ++i)
        if (!clients[i].Write(RecordFrame(kFirstCode + i, static_cast<unsigned char>(round))))
            return ::testing::AssertionFailure()
                   << "round " << round << ": client " << i << " could not write";

    std::set<std::uint32_t> heard;
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (heard.size() < clients.size() && GetTickCount64() < deadline) {
        const std::uint32_t code = server.pipe->GetPendingCode();
        if (code == 0)
            continue;
        std::vector<unsigned char> frame(4 + pipewire::kRecordSize);
        if (!server.pipe->RecvPacket(frame.data(), 4, code) ||
            !server.pipe->RecvPacket(frame.data() + 4, pipewire::kRecordSize, code))
            return ::testing::AssertionFailure() << "round " << round << ": read from " << code;
        if (frame != RecordFrame(code, static_cast<unsigned char>(round)) ||
            !heard.insert(code).second)
            return ::testing::AssertionFailure()
                   << "round " << round << ": wrong record from " << code;
        if (!server.pipe->SendPacket(frame.data() + 4, pipewire::kRecordSize, code,
                                     pipewire::kTypeRecord))
            return ::testing::AssertionFailure() << "round " << round << ": send to " << code;
    }
    if (heard.size() != clients.size())
        return ::testing::AssertionFailure() << "round " << round << ": heard " << heard.size();

    for (std::uint32_t i = 0; i < clients.size(); ++i) {
        std::vector<unsigned char> echo(4 + pipewire::kRecordSize);
        if (!clients[i].Read(echo.data(), echo.size()) ||
            echo != RecordFrame(kFirstCode + i, static_cast<unsigned char>(round)))
            return ::testing::AssertionFailure() << "round " << round << ": echo to client " << i;
    }
    for (PipeTestClient& client : clients)
        client.Depart();
    if (!server.SweepUntil(0))
        return ::testing::AssertionFailure()
               << "round " << round << ": " << server.pipe->ClientCount()
               << " left after the sweep";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PipeLoad, TwentyFourClientsComeExchangeAndGoRoundAfterRoundWithoutLeakingHandles)
{
    const std::wstring name = UniquePipeName();
    {
        // Warm-up: the first server and clients load what the process keeps for good.
        ServerWithClock warmUp(name);
        ASSERT_TRUE(RunRound(warmUp, name, 0));
    }
    const long before = CountProcessHandles();
    ASSERT_GT(before, 0);
    {
        ServerWithClock server(name);
        ASSERT_TRUE(RunRound(server, name, 1));
        Sleep(600); // the server thread is listening on a fresh instance again
        const long settled = CountProcessHandles();
        for (int round = 2; round <= 8; ++round) {
            ASSERT_TRUE(RunRound(server, name, round));
            // A leak never settles; the server thread may still be creating its next instance.
            long now = 0;
            EXPECT_TRUE(WaitUntil([&] { return (now = CountProcessHandles()) == settled; }, 3000))
                << "after round " << round << ": " << now << " handles, " << settled << " before";
        }
    }
    EXPECT_EQ(CountProcessHandles(), before);
}
