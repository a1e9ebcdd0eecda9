/*
 * Runs the startup load of the server list against a local HTTP server and checks what reaches the
 * global theServerList: the published entries in order, nothing after a 404, and real latencies
 * once the measurer has run. The list outlives a single test, so the fixture empties it before and
 * after each one. The latency test loads first, then starts the measurer and polls the list until
 * no entry is unmeasured.
 */
#include "DevServer.h"
#include "Files.h"
#include "ScopedTestLog.h"
#include "ServerListStartup.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The stand-in publishes "ServersIP/Ping.ini" naming its game servers: 本机一区 answers the
// handshake, 无应答区 never does, 关闭区 refuses it.
class ServerListStartupTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Started()) << server.Error();
        theServerList.Replace({});
    }
    void TearDown() override { theServerList.Replace({}); }

    std::wstring ServerBase() { return server.Url() + L"/"; }

    // Declared before the server, which takes its path; members are destroyed in reverse, so the
    // server goes before its folder.
    TempFolder served;
    ScopedTestLog log;
    DevServer server{served.Path(), {"files", "game_servers"}};
};

TEST_F(ServerListStartupTest, FetchesAndReadsThePublishedList)
{
    LoadServerListAtStartup(ServerBase());
    const std::vector<ServerEntry> entries = theServerList.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, L"本机一区");
    EXPECT_EQ(entries[1].name, L"无应答区");
    EXPECT_EQ(entries[2].name, L"关闭区");
    for (const ServerEntry& entry : entries) {
        // rfind with start position 0 can only match at the beginning, so this is a prefix check;
        // the port after the colon is left open.
        EXPECT_EQ(entry.address.rfind(L"127.0.0.1:", 0), 0u) << entry.address.c_str();
        EXPECT_EQ(entry.latency, kUnmeasuredLatency);
    }
    EXPECT_EQ(theServerList.AddressOf(L"本机一区"), entries[0].address);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/ServersIP/Ping.ini");
}

TEST_F(ServerListStartupTest, AnUnpublishedListLeavesTheListEmpty)
{
    ASSERT_TRUE(server.SetFault("/ServersIP/Ping.ini", R"("status": 404)"));
    // A leftover entry is put in first, so an empty list afterwards proves that the failed load
    // cleared it rather than merely added nothing.
    theServerList.Replace({{L"old", L"a", 1}});
    LoadServerListAtStartup(ServerBase());
    EXPECT_TRUE(theServerList.Entries().empty());
    EXPECT_NE(log.Text().find("op pset fail"), std::string::npos);
}

TEST_F(ServerListStartupTest, TheMeasurerWritesRealLatenciesIntoTheList)
{
    LoadServerListAtStartup(ServerBase());
    ASSERT_EQ(theServerList.Entries().size(), 3u);
    const std::unique_ptr<LatencyMeasurer> measurer = StartServerLatencyMeasurer();
    // The servers are probed one after another: wait until the last of them has its value.
    const auto measured = [] {
        for (const ServerEntry& entry : theServerList.Entries())
            if (entry.latency == kUnmeasuredLatency)
                return false;
        return true;
    };
    // Without a deadline a stuck measurement would hang the test; after ten seconds the loop gives
    // up and the expectations judge whatever values are there.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!measured() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    const std::vector<ServerEntry> entries = theServerList.Entries();
    EXPECT_GE(entries[0].latency, 0);
    EXPECT_LE(entries[0].latency, 50);
    EXPECT_EQ(entries[1].latency, kUnreachableLatency);
    EXPECT_EQ(entries[2].latency, kUnreachableLatency);
}

} // namespace
