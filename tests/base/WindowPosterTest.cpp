#include "MessageOnlyWindow.h"
#include "Waiting.h"
#include "WindowPoster.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <vector>

namespace {

constexpr UINT kDrainMessage = WM_APP + 7;

// A message-only window on the test's thread that drains its queue when told to.
class QueueWindow {
  public:
    QueueWindow() { queue = MakeWindowQueue(m_window.Handle(), kDrainMessage); }
    ~QueueWindow() { m_window.Destroy(); } // while the queue still lives
    HWND Handle() const { return m_window.Handle(); }
    void Destroy() { m_window.Destroy(); }
    // Handles what is posted until `done` holds or two seconds have passed.
    bool PumpUntil(const std::function<bool()>& done) { return WaitUntil(done, 2000, 5); }

    std::shared_ptr<WindowQueue> queue;
    int drains = 0;

  private:
    MessageOnlyWindow m_window{[this](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == kDrainMessage) {
            ++drains;
            queue->Drain();
            return 0;
        }
        if (message == WM_DESTROY)
            queue->WindowGone();
        return std::nullopt;
    }};
};

TEST(WindowPoster, AWorkersRequestsRunOnTheWindowsThreadInOrder)
{
    QueueWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    const DWORD windowThread = GetCurrentThreadId();
    std::vector<int> applied;
    std::atomic<bool> wrongThread{false};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start("poster", [&](StopSignal&) {
        for (int i = 0; i < 100; ++i)
            window.queue->Post([&, i] {
                if (GetCurrentThreadId() != windowThread)
                    wrongThread = true;
                applied.push_back(i);
            });
    }));
    worker.Join();
    ASSERT_TRUE(window.PumpUntil([&] { return applied.size() == 100; }));
    EXPECT_FALSE(wrongThread);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(applied[i], i);
    EXPECT_GE(window.drains, 1);
}

// After its WM_DESTROY the queue never posts to the old handle again, whatever window the system
// gives it to next.
TEST(WindowPoster, NothingIsPostedOnceTheWindowIsDestroyed)
{
    QueueWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    const HWND old = window.Handle();
    std::shared_ptr<WindowQueue> queue = window.queue;
    bool ran = false;
    window.Destroy();
    EXPECT_TRUE(queue->IsWindowGone());
    EXPECT_FALSE(queue->Post([&] { ran = true; }));
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, old, kDrainMessage, kDrainMessage, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, kDrainMessage, kDrainMessage, PM_NOREMOVE));
    EXPECT_FALSE(ran);
}

} // namespace
