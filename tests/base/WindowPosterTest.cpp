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
    QueueWindow()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"OrvaneQueueWindowTest";
        RegisterClassW(&windowClass);
        m_window = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, windowClass.hInstance, this);
        queue = MakeWindowQueue(m_window, kDrainMessage);
    }
    ~QueueWindow()
    {
        if (m_window)
            DestroyWindow(m_window);
    }
    HWND Handle() const { return m_window; }
    void Destroy()
    {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    // Handles what is posted until `done` holds or two seconds have passed.
    template <typename Done> bool PumpUntil(Done done)
    {
        const ULONGLONG deadline = GetTickCount64() + 2000;
        while (!done() && GetTickCount64() < deadline) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            Sleep(5);
        }
        return done();
    }

    std::shared_ptr<WindowQueue> queue;
    int drains = 0;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<QueueWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == kDrainMessage) {
            ++self->drains;
            self->queue->Drain();
            return 0;
        }
        if (self && message == WM_DESTROY)
            self->queue->WindowGone();
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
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
