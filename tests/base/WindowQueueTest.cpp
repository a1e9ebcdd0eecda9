/*
 * Checks the queue that carries requests from any thread to the thread of a window, here without a
 * real window. `Post` and `PostLatest` store requests and call the notifier given to the
 * constructor; `Drain` then runs them on the calling thread. One notification stands for
 * everything waiting until the next drain, so a lost one would leave requests stuck. `WindowGone`
 * ends it all: waiting requests are dropped and later ones refused. The last test repeats this
 * with several threads posting at once.
 */
#include "WindowQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A window stand-in: notifications are counted, and what the drained requests did is recorded.
class QueueFixture : public ::testing::Test {
  protected:
    // The result tells the queue whether the notification got through; a test sets `notifyWorks`
    // to false to act out a failure.
    QueueFixture()
        : queue([this] {
              ++notifications;
              return notifyWorks;
          })
    {
    }

    // The text is copied into the request, because the argument is gone by the time a drain runs
    // it.
    std::function<void()> Record(std::string text)
    {
        return [this, text] { applied.push_back(text); };
    }

    int notifications = 0;
    bool notifyWorks = true;
    std::vector<std::string> applied;
    // Declared last, so it is built after the members its notifier uses and destroyed before them.
    WindowQueue queue;
};

TEST_F(QueueFixture, RequestsRunInOrderWithOneNotificationUntilTheDrain)
{
    EXPECT_TRUE(queue.Post(Record("a")));
    EXPECT_TRUE(queue.Post(Record("b")));
    EXPECT_TRUE(queue.Post(Record("c")));
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(applied, (std::vector<std::string>{"a", "b", "c"}));

    // After a drain the next request brings a new notification.
    queue.Post(Record("d"));
    EXPECT_EQ(notifications, 2);
    queue.Drain();
    // A drain with nothing waiting is harmless and returns 0.
    EXPECT_EQ(queue.Drain(), 0u);
    EXPECT_EQ(applied.back(), "d");
}

TEST_F(QueueFixture, AFailedNotificationIsTriedAgainWithTheNextRequest)
{
    notifyWorks = false;
    // The request stays queued although its notification failed. "b" notifies again and succeeds,
    // and "c" needs no further one: two calls in all, and the next drain runs all three.
    queue.Post(Record("a"));
    notifyWorks = true;
    queue.Post(Record("b"));
    queue.Post(Record("c"));
    EXPECT_EQ(notifications, 2);
    queue.Drain();
    EXPECT_EQ(applied, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(QueueFixture, OnceTheWindowIsGoneRequestsAreDroppedAndNothingIsNotified)
{
    queue.Post(Record("waiting"));
    queue.WindowGone();
    EXPECT_TRUE(queue.IsWindowGone());
    EXPECT_FALSE(queue.Post(Record("late")));
    EXPECT_FALSE(queue.PostLatest({1, 1}, Record("late value")));
    // The one notification is from the request posted while the window still lived.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(queue.Drain(), 0u);
    EXPECT_TRUE(applied.empty());
}

TEST_F(QueueFixture, ARequestDroppedWithTheWindowIsDestroyedAtOnce)
{
    auto owned = std::make_shared<int>(7);
    std::weak_ptr<int> watch = owned;
    queue.Post([owned] {});
    // From here the queued request holds the last reference, so `watch` expires only if the queue
    // destroys the request itself. Merely skipping it in later drains would keep captured objects
    // alive as long as the queue.
    owned.reset();
    queue.WindowGone();
    EXPECT_TRUE(watch.expired());
}

// A request that ends the window (a close that destroys it at once) may delete the object the
// later requests of the same batch use: those must not run.
TEST_F(QueueFixture, ARequestThatEndsTheWindowDropsTheRestOfItsBatch)
{
    queue.Post(Record("before"));
    queue.Post([this] {
        applied.push_back("ends the window");
        queue.WindowGone();
    });
    queue.Post(Record("after"));
    // The count covers the requests that ran, including the one that ended the window, but not the
    // dropped one.
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(applied, (std::vector<std::string>{"before", "ends the window"}));
}

// Latest-value-only requests replace their waiting predecessor with the same key as long as no
// ordered request stands between them.
TEST_F(QueueFixture, LatestValuesCoalesceOnlyWithinTheTrailingRun)
{
    struct Step {
        bool latest;
        WindowQueue::Key key;
        std::string text;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // Both numbers of a key have to match: {1, 10} and {2, 10} are kept apart, as are {1, 10} and
    // {1, 11}. A replacement takes the place of the old request, so x=1, y=1, x=2 runs as x=2,
    // y=1. After an ordered request the new value goes to the end instead, as "row" must still run
    // between x=1 and x=2.
    const WindowQueue::Key text1{1, 10}, text2{1, 11}, position{2, 10};
    const std::vector<Case> cases = {
        {"same key twice", {{true, text1, "x=1"}, {true, text1, "x=2"}}, {"x=2"}},
        {"replaced in its place",
         {{true, text1, "x=1"}, {true, text2, "y=1"}, {true, text1, "x=2"}},
         {"x=2", "y=1"}},
        {"same target, other kind",
         {{true, text1, "x=1"}, {true, position, "p=1"}},
         {"x=1", "p=1"}},
        {"an ordered request in between",
         {{true, text1, "x=1"}, {false, {}, "row"}, {true, text1, "x=2"}},
         {"x=1", "row", "x=2"}},
        {"ordered requests never merge",
         {{false, text1, "row"}, {false, text1, "row"}},
         {"row", "row"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one queue and one record; the drain below empties the queue for the next
        // case.
        applied.clear();
        for (const Step& step : c.steps) {
            if (step.latest)
                queue.PostLatest(step.key, Record(step.text));
            else
                queue.Post(Record(step.text));
        }
        queue.Drain();
        EXPECT_EQ(applied, c.expected);
    }
}

// Several workers post while the window thread drains whenever it is notified: every request
// arrives exactly once, and a request is never left waiting without a notification.
TEST(WindowQueue, ConcurrentWorkersNeverStrandARequest)
{
    constexpr int kWorkers = 4;
    constexpr int kEach = 2000;
    std::mutex lock;
    std::condition_variable signalled;
    int pendingNotifications = 0;
    // Runs on the posting worker's thread, so the counter needs the lock.
    WindowQueue queue([&] {
        std::lock_guard<std::mutex> hold(lock);
        ++pendingNotifications;
        signalled.notify_all();
        return true;
    });
    // Needs no lock: the requests that count it up run inside `Drain`, on this thread alone.
    int received = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                queue.Post([&received] { ++received; });
        });
    bool stranded = false;
    while (received < kWorkers * kEach) {
        std::unique_lock<std::mutex> hold(lock);
        // The wait checks the counter first, so a notification that came before it is not missed.
        // The time limit turns a stranded request into a failed test instead of a hang.
        if (!signalled.wait_for(hold, std::chrono::seconds(10),
                                [&] { return pendingNotifications > 0; })) {
            stranded = true;
            break;
        }
        // One drain may take many requests, so a later notification can find the queue empty. The
        // loop therefore ends by requests received, 4 * 2000 = 8000, not by notifications.
        --pendingNotifications;
        // Released before the drain, so that workers can notify while requests run.
        hold.unlock();
        queue.Drain();
    }
    // Joined even after a timeout, because the workers use the queue and the counters of this
    // function. No more posts can follow, so the last drain collects whatever is left and tells a
    // request that was merely not announced from one that was lost.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_FALSE(stranded) << "requests waiting without a notification after " << received;
    queue.Drain();
    EXPECT_EQ(received, kWorkers * kEach);
}

} // namespace
