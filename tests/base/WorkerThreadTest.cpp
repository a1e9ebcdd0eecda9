/*
 * Drives WorkerThread with real threads: what escapes a body reaches the failure reporter, a stop
 * or the destructor ends a waiting body, and one object runs one body at a time. The fixture
 * installs a reporter that appends to a lock-guarded global list and removes it in TearDown. A
 * Latch tells the test that the body has begun, and leaving an inner scope then makes the
 * destructor end the worker before results are read. What a body captures by reference must
 * outlive it, by being declared ahead of the worker or by a Join; the abandoned worker shares
 * ownership instead.
 */
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace std::chrono_literals;

namespace {

struct Failure {
    std::string worker;
    std::string what;
    bool operator==(const Failure& other) const
    {
        return worker == other.worker && what == other.what;
    }
};

// Guards g_failures, since the reporter may be called on the worker's thread while the test reads
// the list.
std::mutex g_failuresLock;
std::vector<Failure> g_failures;

void RecordFailure(const std::string& worker, const std::string& what)
{
    std::lock_guard<std::mutex> hold(g_failuresLock);
    g_failures.push_back({worker, what});
}

class WorkerThreadTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        g_failures.clear();
        SetWorkerFailureReporter(RecordFailure);
    }
    void TearDown() override { SetWorkerFailureReporter(nullptr); }

    std::vector<Failure> Failures()
    {
        std::lock_guard<std::mutex> hold(g_failuresLock);
        return g_failures;
    }
};

// Lets the test wait until the worker has reached its wait.
class Latch {
  public:
    // The latch stays open once opened, so WaitOpen returns at once when it comes after Open; a
    // bare notification would be lost in that order.
    void Open()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void WaitOpen()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_open; });
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

TEST_F(WorkerThreadTest, WhatEscapesAWorkerIsReportedUnderItsName)
{
    struct Case {
        const char* name;
        WorkerThread::Body body;
        Failure expected;
    };
    // For a standard exception the text reported is what(), here "disk gone"; the thrown int 42
    // has no text, so a fixed phrase stands in for it.
    const std::vector<Case> cases = {
        {"standard",
         [](StopSignal&) { throw std::runtime_error("disk gone"); },
         {"usage reporter", "disk gone"}},
        {"foreign",
         [](StopSignal&) { throw 42; },
         {"usage reporter", "an exception of unknown type"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_failures.clear();
        WorkerThread worker;
        ASSERT_TRUE(worker.Start("usage reporter", c.body));
        // The report is made on the way out of the body, so the list is read after the join.
        worker.Join();
        EXPECT_EQ(Failures(), std::vector<Failure>{c.expected});
    }
}

TEST_F(WorkerThreadTest, AWorkerThatEndsNormallyReportsNothing)
{
    std::atomic<bool> ran{false};
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start("quiet", [&](StopSignal&) { ran = true; }));
    }
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Failures().empty());
}

TEST_F(WorkerThreadTest, TheDestructorEndsAWorkerPausedOnTheStopSignal)
{
    Latch waiting;
    std::atomic<bool> stopped{false};
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start("pause", [&](StopSignal& stop) {
            // Opened just before the pause, so the stop may arrive slightly before or during it.
            // With 24 hours to wait, a true result comes from the stop and not from the time
            // running out.
            waiting.Open();
            stopped = stop.WaitFor(24h);
        }));
        waiting.WaitOpen();
    }
    EXPECT_TRUE(stopped);
}

// A worker waiting on a condition of its own: the stop wakes it although nobody notifies its
// condition.
TEST_F(WorkerThreadTest, TheDestructorEndsAWorkerInAConditionWait)
{
    std::mutex lock;
    std::condition_variable condition;
    Latch waiting;
    // Starts at -1 to tell a wait that never returned from one ended by the stop (0) or by its
    // condition (1).
    std::atomic<int> result{-1};
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start("condition", [&](StopSignal& stop) {
            std::unique_lock<std::mutex> hold(lock);
            waiting.Open();
            result = stop.Wait(hold, condition, [] { return false; }) ? 1 : 0;
        }));
        waiting.WaitOpen();
    }
    EXPECT_EQ(result, 0);
}

// A stop that comes before the worker reaches its wait must not be lost.
TEST_F(WorkerThreadTest, AStopRequestedBeforeTheWaitBeginsIsNotLost)
{
    std::mutex lock;
    std::condition_variable condition;
    // Repeated because the order of the two threads varies: over 200 rounds the stop may land
    // before the body starts, before it takes the lock or inside the wait. A lost stop would hang
    // the round, as the predicate stays false.
    for (int round = 0; round < 200; ++round) {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start("race", [&](StopSignal& stop) {
            std::unique_lock<std::mutex> hold(lock);
            stop.Wait(hold, condition, [] { return false; });
        }));
        worker.RequestStop();
    }
}

TEST_F(WorkerThreadTest, AConditionWaitStillEndsWhenItsConditionHolds)
{
    std::mutex lock;
    std::condition_variable condition;
    bool ready = false;
    std::atomic<int> result{-1};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start("ready", [&](StopSignal& stop) {
        std::unique_lock<std::mutex> hold(lock);
        result = stop.Wait(hold, condition, [&] { return ready; }) ? 1 : 0;
    }));
    {
        std::lock_guard<std::mutex> hold(lock);
        // Set under the lock, so the change cannot fall between the body's check of the predicate
        // and its going to sleep, where the notification would be missed.
        ready = true;
    }
    condition.notify_all();
    worker.Join();
    EXPECT_EQ(result, 1);

    // With a deadline and nothing happening, the wait ends at the deadline.
    ASSERT_TRUE(worker.Start("deadline", [&](StopSignal& stop) {
        std::unique_lock<std::mutex> hold(lock);
        // The deadline case yields 2, because result still holds 1 from the first half and a body
        // that never ran must not pass.
        result = stop.WaitUntil(hold, condition, std::chrono::steady_clock::now() + 20ms,
                                [] { return false; })
                     ? 1
                     : 2;
    }));
    worker.Join();
    EXPECT_EQ(result, 2);
}

TEST_F(WorkerThreadTest, OneWorkerAtATimeUntilTheLastOneIsJoined)
{
    Latch release;
    WorkerThread worker;
    ASSERT_TRUE(worker.Start("first", [&](StopSignal&) { release.WaitOpen(); }));
    EXPECT_TRUE(worker.Running());
    // Refused because the first body is still held at the latch; its own result must not be
    // disturbed, hence the Finished check that follows.
    EXPECT_FALSE(worker.Start("second", [](StopSignal&) {}));
    EXPECT_FALSE(worker.Finished());
    release.Open();
    while (!worker.Finished())
        std::this_thread::yield();
    EXPECT_TRUE(worker.Running()); // finished but not yet joined
    worker.Join();
    EXPECT_FALSE(worker.Running());
    std::atomic<bool> ran{false};
    ASSERT_TRUE(worker.Start("third", [&](StopSignal&) { ran = true; }));
    worker.Join();
    EXPECT_TRUE(ran);
}

// An abandoned worker keeps its stop signal after its owner is gone.
TEST_F(WorkerThreadTest, AnAbandonedWorkerFinishesOnItsOwn)
{
    // Shared ownership, because nothing joins this worker: it may still be inside Open when the
    // test function returns, and a latch on the stack would be gone by then.
    auto release = std::make_shared<Latch>();
    auto finished = std::make_shared<Latch>();
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start("abandoned", [release, finished](StopSignal& stop) {
            release->WaitOpen();
            // A stop request would leave the latch closed and the test waiting, so reaching the
            // end also shows that Abandon and the destructor asked for no stop.
            if (!stop.Requested())
                finished->Open();
        }));
        worker.Abandon();
        EXPECT_FALSE(worker.Running());
    }
    release->Open();
    finished->WaitOpen();
}

#ifdef _WIN32
// A worker waiting on kernel objects of its own and on the stop event.
TEST_F(WorkerThreadTest, TheDestructorEndsAWorkerInAnEventWait)
{
    // A manual-reset event, created unset and never set here, so the wait below can end only
    // through the other handle.
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(never, nullptr);
    Latch waiting;
    std::atomic<DWORD> woken{WAIT_FAILED};
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start("event", [&](StopSignal& stop) {
            HANDLE waits[2] = {never, stop.Event()};
            waiting.Open();
            woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        }));
        waiting.WaitOpen();
    }
    // The result is WAIT_OBJECT_0 plus the index of the handle that ended the wait; index 1 is the
    // stop event.
    EXPECT_EQ(woken, WAIT_OBJECT_0 + 1);
    CloseHandle(never);
}
#endif

} // namespace
