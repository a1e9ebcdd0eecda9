#include "ClockSync.h"
#include "DeploySettings.h"
#include "LocalTcpServer.h"
#include "MessageOnlyWindow.h"
#include "Waiting.h"
#include "WindowPoster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What the clock setter seam saw; shared with workers that may outlive a test's locals.
struct SetterRecord {
    std::mutex lock;
    std::vector<LocalTime> set;
    HANDLE called = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~SetterRecord() { CloseHandle(called); }
};

ClockSyncJob JobFor(unsigned short port, const std::shared_ptr<SetterRecord>& record)
{
    ClockSyncJob job;
    job.server = L"127.0.0.1";
    job.port = port;
    job.connectTimeoutMs = 1000;
    job.receiveTimeoutMs = 1000;
    job.readLocalTime = [] { return LocalTime{2001, 1, 1, 0, 0, 0, 321}; };
    job.setLocalTime = [record](const LocalTime& time) {
        std::lock_guard<std::mutex> hold(record->lock);
        record->set.push_back(time);
        SetEvent(record->called);
        return false; // refused, as under Wine; the worker goes on regardless
    };
    return job;
}

struct ReplyCase {
    const char* reply;
    std::optional<LocalTime> set;
};

class DaytimeExchange : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(DaytimeExchange, SetsTheClockFromTheReplyOnly)
{
    LocalTcpServer server({GetParam().reply});
    auto record = std::make_shared<SetterRecord>();
    EXPECT_EQ(SyncClockOnce(JobFor(server.Port(), record)), GetParam().set.has_value());
    EXPECT_EQ(server.Accepted(), 1);
    if (GetParam().set) {
        ASSERT_EQ(record->set.size(), 1u);
        EXPECT_EQ(record->set[0], *GetParam().set);
    } else {
        EXPECT_TRUE(record->set.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DaytimeExchange,
    ::testing::Values(ReplyCase{"56721 14-03-05 17:20:05 50 0 0 585.6 UTC(NIST) * \r\n",
                                LocalTime{2014, 3, 6, 1, 20, 5, 321}},
                      ReplyCase{"57022 14-12-31 23:30:00 00 0 0 50.0 UTC(NIST) *\r\n",
                                LocalTime{2015, 1, 1, 7, 30, 0, 321}},
                      ReplyCase{"5672114-03-0517:20:05", std::nullopt},
                      ReplyCase{"", std::nullopt}));

TEST(ClockSync, OnlyTheFirstHundredBytesAreRead)
{
    // A reply whose time lies beyond the buffer cannot be read and sets nothing.
    LocalTcpServer server({std::string(95, 'x') + " 14-03-05 17:20:05\r\n"});
    auto record = std::make_shared<SetterRecord>();
    EXPECT_FALSE(SyncClockOnce(JobFor(server.Port(), record)));
    EXPECT_TRUE(record->set.empty());
}

TEST(ClockSync, AServerThatNeverAnswersEndsTheExchangeAtItsTimeOut)
{
    LocalTcpServer holding({"", 0, true});
    auto record = std::make_shared<SetterRecord>();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SyncClockOnce(JobFor(holding.Port(), record)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(holding.Accepted(), 1);

    UnansweringTcpServer silent;
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SyncClockOnce(JobFor(silent.Port(), record)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

    EXPECT_FALSE(SyncClockOnce(JobFor(ClosedLocalPort(), record)));
    EXPECT_TRUE(record->set.empty());
}

// Posted by the stand-in's queue.
constexpr UINT kClockSetMessage = WM_APP + 0x44;

// A window standing in for the overlay: it drains its queue on kClockSetMessage and says it is
// gone when destroyed, as the overlay's kit does.
class OverlayStandIn {
  public:
    OverlayStandIn() { queue = MakeWindowQueue(m_window.Handle(), kClockSetMessage); }
    ~OverlayStandIn() { m_window.Destroy(); } // while the queue still lives
    HWND Window() const { return m_window.Handle(); }
    // What the overlay hands to the worker: the refresh, counted with the thread it ran on.
    std::function<void()> Refresh()
    {
        return [this] {
            ++refreshes;
            refreshThread = GetCurrentThreadId();
        };
    }

    // Pumps this thread's messages for `time`.
    static void Pump(std::chrono::milliseconds time)
    {
        WaitUntil([] { return false; }, static_cast<DWORD>(time.count()), 10);
    }

    std::shared_ptr<WindowQueue> queue;
    int refreshes = 0;
    DWORD refreshThread = 0;

  private:
    MessageOnlyWindow m_window{[this](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == kClockSetMessage) {
            queue->Drain();
            return 0;
        }
        if (message == WM_DESTROY)
            queue->WindowGone();
        return std::nullopt;
    }};
};

const char kGoodReply[] = "56721 14-03-05 17:20:05 50 0 0 585.6 UTC(NIST) *\r\n";

TEST(ClockSync, TheWorkerHandsTheRowRefreshToTheOverlaysThread)
{
    LocalTcpServer server({kGoodReply});
    OverlayStandIn overlay;
    ASSERT_NE(overlay.Window(), nullptr);
    auto record = std::make_shared<SetterRecord>();
    ClockSyncJob job = JobFor(server.Port(), record);
    job.overlay = overlay.queue;
    job.refreshRows = overlay.Refresh();

    ClockSyncWorkers workers;
    ASSERT_TRUE(workers.Start(job));
    ASSERT_EQ(WaitForSingleObject(record->called, 5000), WAIT_OBJECT_0);
    for (int i = 0; i < 100 && overlay.refreshes == 0; ++i)
        OverlayStandIn::Pump(20ms);
    EXPECT_EQ(overlay.refreshes, 1);
    EXPECT_EQ(overlay.refreshThread, GetCurrentThreadId());
}

TEST(ClockSync, AClosedOverlayGetsNoRefreshButTheClockIsStillSet)
{
    LocalTcpServer server({kGoodReply});
    auto overlay = std::make_unique<OverlayStandIn>();
    auto record = std::make_shared<SetterRecord>();
    ClockSyncJob job = JobFor(server.Port(), record);
    job.overlay = overlay->queue;
    job.refreshRows = overlay->Refresh(); // would touch freed memory if it ever ran
    overlay.reset(); // the close button starts a worker just before the window goes

    ClockSyncWorkers workers;
    ASSERT_TRUE(workers.Start(job));
    ASSERT_EQ(WaitForSingleObject(record->called, 5000), WAIT_OBJECT_0);
    OverlayStandIn::Pump(200ms);
    EXPECT_TRUE(job.overlay->IsWindowGone());
    EXPECT_EQ(record->set.size(), 1u);
}

// The owner goes with the main window at shutdown: a worker waiting for a server that never
// answers must not hold it for the exchange's time-outs, and sets nothing.
TEST(ClockSync, DestroyingTheWorkersEndsAWaitingExchangeAtOnce)
{
    LocalTcpServer holding({"", 0, true});
    auto record = std::make_shared<SetterRecord>();
    ClockSyncJob job = JobFor(holding.Port(), record);
    job.connectTimeoutMs = 60000;
    job.receiveTimeoutMs = 60000;
    auto workers = std::make_unique<ClockSyncWorkers>();
    ASSERT_TRUE(workers->Start(job));
    ASSERT_TRUE(workers->Start(job)); // overlapping workers
    for (int i = 0; i < 250 && holding.Accepted() < 2; ++i)
        Sleep(20);
    ASSERT_EQ(holding.Accepted(), 2);
    const auto start = std::chrono::steady_clock::now();
    workers.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s); // far below the time-outs
    EXPECT_TRUE(record->set.empty());
}

// Opening and closing the overlay many times must not pile up ended threads.
TEST(ClockSync, FinishedWorkersAreCollected)
{
    LocalTcpServer server({kGoodReply});
    auto record = std::make_shared<SetterRecord>();
    ClockSyncWorkers workers;
    ASSERT_TRUE(workers.Start(JobFor(server.Port(), record)));
    ASSERT_TRUE(workers.Start(JobFor(server.Port(), record)));
    for (int i = 0; i < 250 && workers.Running() > 0; ++i)
        Sleep(20);
    EXPECT_EQ(workers.Running(), 0u);
    EXPECT_EQ(record->set.size(), 2u);
}

TEST(ClockSync, TheDeploymentNamesTheTimeServer)
{
    const ClockSyncJob job = ClockSyncJobFor(nullptr, nullptr);
    // No deploy.ini lies beside the test program.
    EXPECT_EQ(job.server, DefaultDeploySettings().timeServer);
    EXPECT_EQ(job.port, 13);
    EXPECT_TRUE(job.readLocalTime);
    EXPECT_TRUE(job.setLocalTime);
}

} // namespace
