/*
 * Runs CDataCollector against a local server and checks the requests that arrive, the log and the
 * way the worker stops. Settings points a collector at the "stats" service, and Reports polls the
 * bodies recorded there. A test starts the collector, queues features and then waits for their
 * effect, because reports are sent in the background. Faults of the service are set up before the
 * collector starts. The server, its folder and the log belong to the fixture, so each test has its
 * own.
 */
#include "DataCollector.h"
#include "DevServer.h"
#include "Files.h"
#include "Md5.h"
#include "RecordedBodies.h"
#include "ScopedTestLog.h"
#include "TempFolder.h"
#include "TextUtil.h"
#include "UsageReport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

const char kReportPath[] = "/tools/game_box/pts/web/TV_usage.php";
const char kSharedText[] = "uEZyxI7dm6YAG5FWRo";

// A collector reporting to the stand-in statistics service.
class DataCollectorTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // server.
    void SetUp() override { ASSERT_TRUE(server.Started()) << server.Error(); }

    CDataCollector::Settings Settings(std::function<std::optional<std::vector<unsigned char>>()>
                                          adapter = FirstAdapterAddressBytes)
    {
        // The adapter function is replaceable, so a test can fix the address or make the lookup
        // fail; by default it is the machine's first adapter.
        return {WideToUtf8(server.Url("stats")) + kReportPath, kSharedText, ProgramHttpTrust(),
                std::move(adapter)};
    }

    // The report bodies the service received once `count` have arrived (or after five seconds).
    std::vector<std::string> Reports(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        std::vector<std::string> bodies;
        // Checks at least once and returns early when enough bodies are there. At the deadline it
        // returns what has arrived, which may be fewer, and it may also return more than count, so
        // callers compare the size themselves.
        do {
            bodies = RecordedBodies(server, "stats");
            if (bodies.size() >= count)
                break;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return bodies;
    }

    // The folder is declared before the server because the server's initialiser uses its path;
    // destruction runs in reverse, so the server goes first.
    TempFolder served;
    ScopedTestLog log;
    DevServer server{served.Path(), {"stats"}};
};

TEST_F(DataCollectorTest, TheStartSendsExactlyOneReportWithTheRightCheckValue)
{
    {
        CDataCollector collector(Settings());
        ASSERT_TRUE(collector.Start());
        collector.AddFeature(kFeatureStart);
        ASSERT_EQ(Reports(1).size(), 1u);
        std::this_thread::sleep_for(200ms); // room for a second report that must not come
        collector.Stop();
    }
    // Read again after the stop, so that a second report sent during the extra wait would make the
    // size 2.
    const std::vector<std::string> reports = Reports(1);
    ASSERT_EQ(reports.size(), 1u);
    std::smatch parts;
    ASSERT_TRUE(
        std::regex_match(reports[0], parts,
                         std::regex("&SoftwareID=182&macAdd=((?:[0-9A-F]{2}-){5}[0-9A-F]{2})"
                                    "&chk=([0-9a-f]{32})")))
        << reports[0];
    // The digest covers product number, address and shared text joined without separators, and the
    // address is taken from the report itself, so the test works on any machine.
    EXPECT_EQ(parts[2].str(), Md5Hex("182" + parts[1].str() + kSharedText));
    const std::vector<RecordedRequest> requests = server.Requests("stats");
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, kReportPath);
    EXPECT_NE(log.Text().find("dcollcpp:jianshi bg thred"), std::string::npos);
    EXPECT_NE(log.Text().find("post end"), std::string::npos);
}

TEST_F(DataCollectorTest, EveryQueuedFeatureIsOneReport)
{
    CDataCollector collector(Settings());
    ASSERT_TRUE(collector.Start());
    // The same feature is queued twice on purpose: equal entries are not merged, and each becomes
    // a report of its own.
    EXPECT_EQ(collector.AddFeature(kFeatureEventOverlay), 1);
    EXPECT_EQ(collector.AddFeature(kFeatureEventOverlay), 1);
    const std::vector<std::string> reports = Reports(2);
    ASSERT_EQ(reports.size(), 2u);
    for (const std::string& body : reports)
        EXPECT_EQ(body.rfind("&SoftwareID=182&FeaturesID=232&macAdd=", 0), 0u) << body;
}

TEST_F(DataCollectorTest, WithoutAnAdapterTheFallbackAddressIsReported)
{
    CDataCollector collector(Settings([] { return std::optional<std::vector<unsigned char>>(); }));
    ASSERT_TRUE(collector.Start());
    collector.AddFeature(kFeatureStart);
    const std::vector<std::string> reports = Reports(1);
    ASSERT_EQ(reports.size(), 1u);
    // The fallback address has to appear both in the field and in the digested text.
    EXPECT_EQ(reports[0], "&SoftwareID=182&macAdd=11-11-11-11-11-11&chk=" +
                              Md5Hex(std::string("18211-11-11-11-11-11") + kSharedText));
    EXPECT_NE(log.Text().find("get mac err"), std::string::npos);
}

TEST_F(DataCollectorTest, AnAnswerOtherThanOneIsLoggedAsAFailure)
{
    const std::wstring records = TestProgramFolder() + L"\\log\\libLog.log";
    // The log file may already hold text, so its length is noted first and only what is added
    // later is examined.
    const size_t before = ReadFileBytes(records).size();
    // The raw string keeps the backslash, so the server is given the escape \n and answers with a
    // 1 and a line break, which is not the bare "1" that counts as success.
    ASSERT_TRUE(server.SetFault(kReportPath, R"("body": "1\n")", "stats"));
    CDataCollector collector(Settings());
    ASSERT_TRUE(collector.Start());
    collector.AddFeature(kFeatureGuoti);
    ASSERT_EQ(Reports(1).size(), 1u);
    std::string added;
    // The request is recorded before its answer has been handled, so the log entry needs a wait of
    // its own: up to 100 rounds of 20 ms, about 2 seconds.
    for (int i = 0; i < 100 && added.empty(); ++i, std::this_thread::sleep_for(20ms))
        added = ReadFileBytes(records).substr(before);
    // "用户是用记录添加失败" in GBK
    EXPECT_NE(added.find("\t7\tQuillUI\tDataCollector:122\tCDataCollector::ExeCollector"
                         "\xD3\xC3\xBB\xA7\xCA\xC7\xD3\xC3\xBC\xC7\xC2\xBC\xCC\xED\xBC\xD3\xCA\xA7"
                         "\xB0\xDC\r\n"),
              std::string::npos)
        << added;
}

TEST_F(DataCollectorTest, StopReturnsWithinTheReportTimeOutWhenTheServiceStalls)
{
    ASSERT_TRUE(server.SetFault(kReportPath, R"("stall": 30)", "stats"));
    CDataCollector collector(Settings());
    ASSERT_TRUE(collector.Start());
    collector.AddFeature(kFeatureStart);
    collector.AddFeature(kFeatureEventOverlay);
    ASSERT_EQ(Reports(1).size(), 1u); // the first report is in progress
    // Timing starts only when the first report is known to be under way, so Stop is measured while
    // the worker is waiting for the stalled answer.
    const auto start = std::chrono::steady_clock::now();
    collector.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server.Requests("stats").size(), 1u); // the queued one was dropped
}

// The worker's own entry lets nothing escape: the failure is logged and the collector still
// stops cleanly.
TEST_F(DataCollectorTest, AFailureInsideTheWorkerIsLoggedAndEndsOnlyTheStatistics)
{
    // The exception is thrown while the address is being fetched, before a request can be sent,
    // which is why the service must have recorded nothing at the end.
    CDataCollector collector(Settings([]() -> std::optional<std::vector<unsigned char>> {
        throw std::runtime_error("adapter list broken");
    }));
    ASSERT_TRUE(collector.Start());
    collector.AddFeature(kFeatureStart);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The log is polled before Stop, so that the failure has had time to happen in the worker.
    while (log.Text().find("adapter list broken") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    collector.Stop();
    EXPECT_NE(log.Text().find("worker usage reporter ended: adapter list broken\r\n"),
              std::string::npos)
        << log.Text();
    EXPECT_TRUE(RecordedBodies(server, "stats").empty());
}

} // namespace
