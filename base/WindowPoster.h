#pragma once

// The Win32 side of WindowQueue: the queue's notification is one posted message, and the window's
// handler for that message calls Drain. The window must call WindowGone while it is being
// destroyed (WM_DESTROY or WM_NCDESTROY), before its handle can be given to another window.
// Skinned windows need none of this: their kit owns their queue (CPaintManagerUI::Queue).

#include "WindowQueue.h"

#include <windows.h>

#include <memory>

// Posts `message` to `window` (wParam and lParam 0).
WindowQueue::Notify PostMessageTo(HWND window, UINT message);

// A queue whose notification is `message` posted to `window`. Shared: the workers that post to
// it may outlive the window.
std::shared_ptr<WindowQueue> MakeWindowQueue(HWND window, UINT message);
