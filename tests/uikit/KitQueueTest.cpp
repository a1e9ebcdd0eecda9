// A skinned window's workers reach it through the queue its kit owns: requests run on the
// window's thread, in order, and none runs once the window is gone, however it went.
#include "KitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

const wchar_t* const kLayout =
    LR"(<Window size="120,80"><VerticalLayout bkcolor="#FF336699"/></Window>)";

struct Ran {
    int request;
    DWORD thread;
};

// A shown window that deletes itself after its last message, as the companion's windows do;
// `gone` turns true then.
TestWindow* SelfDeletingWindow(bool& gone)
{
    auto* window = new TestWindow(kLayout);
    window->onFinal = [&gone, window](HWND) {
        gone = true;
        delete window;
    };
    window->CreateShown();
    return window;
}

} // namespace

TEST(KitQueue, WorkersRequestsRunOnTheWindowsThreadInOrder)
{
    TestWindow window(kLayout);
    ASSERT_TRUE(window.CreateShown());
    std::vector<Ran> ran;
    const std::shared_ptr<WindowQueue> queue = window.Manager().Queue();
    std::thread worker([&ran, queue] {
        for (int request = 0; request < 5; ++request)
            EXPECT_TRUE(queue->Post([&ran, request] {
                ran.push_back(Ran{request, GetCurrentThreadId()});
            }));
    });
    worker.join();
    EXPECT_TRUE(ran.empty()); // nothing runs on the worker
    ASSERT_TRUE(PumpUntil([&] { return ran.size() == 5; }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ran[i].request, i);
        EXPECT_EQ(ran[i].thread, GetCurrentThreadId());
    }
}

// Each way a window goes: closed (its last message reaches the kit), destroyed from outside, and
// its object deleted first (the window then goes without its last messages reaching the kit).
TEST(KitQueue, RequestsWaitingOrMadeAfterTheWindowWentNeverRun)
{
    enum class Ending { Closed, Destroyed, ObjectDeleted };
    for (const Ending ending : {Ending::Closed, Ending::Destroyed, Ending::ObjectDeleted}) {
        SCOPED_TRACE(static_cast<int>(ending));
        bool gone = false;
        TestWindow* window = SelfDeletingWindow(gone);
        ASSERT_TRUE(window->GetHWND());
        const std::shared_ptr<WindowQueue> queue = window->Manager().Queue();
        int runs = 0;
        // The request waits: nothing is pumped before the window goes (a close is posted, so
        // it goes ahead of the request's notification).
        if (ending == Ending::Closed)
            window->Close();
        EXPECT_TRUE(queue->Post([&runs] { ++runs; }));
        if (ending == Ending::Closed)
            ASSERT_TRUE(PumpUntil([&] { return gone; }));
        else if (ending == Ending::Destroyed)
            DestroyWindow(window->GetHWND());
        else
            delete window;
        EXPECT_EQ(gone, ending != Ending::ObjectDeleted);
        EXPECT_TRUE(queue->IsWindowGone());
        EXPECT_FALSE(queue->Post([&runs] { ++runs; }));
        PumpPending();
        EXPECT_EQ(runs, 0);
    }
}

TEST(KitQueue, ARequestThatDestroysTheWindowEndsItsBatch)
{
    bool gone = false;
    TestWindow* window = SelfDeletingWindow(gone);
    ASSERT_TRUE(window->GetHWND());
    const std::shared_ptr<WindowQueue> queue = window->Manager().Queue();
    int later = 0;
    queue->Post([window] { DestroyWindow(window->GetHWND()); });
    // Would use the deleted object if it ran.
    queue->Post([window, &later] { later += window->Skinned() ? 1 : 2; });
    ASSERT_TRUE(PumpUntil([&] { return gone; }));
    PumpPending();
    EXPECT_EQ(later, 0);
}

TEST(KitQueue, BeforeItsWindowExistsAPaintManagerDropsRequests)
{
    CPaintManagerUI manager;
    EXPECT_FALSE(manager.Queue()->Post([] { ADD_FAILURE() << "ran without a window"; }));
}
