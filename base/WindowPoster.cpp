#include "WindowPoster.h"

WindowQueue::Notify PostMessageTo(HWND window, UINT message)
{
    // No IsWindow check: the queue never notifies after the window said it is gone, which is
    // the only guarantee that a reused handle cannot provide.
    return [window, message] { return PostMessageW(window, message, 0, 0) != FALSE; };
}

std::shared_ptr<WindowQueue> MakeWindowQueue(HWND window, UINT message)
{
    return std::make_shared<WindowQueue>(PostMessageTo(window, message));
}
