/*
 * Asks for the window's own DPI first, then its device context, and finally settles for 96, so the
 * result is always above zero.
 */
#include "WindowDpi.h"

#include "Handles.h"
#include "SystemCalls.h"

namespace {
constexpr int kUnscaledDpi = 96;
}

int WindowDpi(HWND window)
{
    // Zero for a handle that is no window.
    if (const auto getDpiForWindow = theSystemCalls().getDpiForWindow; getDpiForWindow && window) {
        if (const UINT dpi = getDpiForWindow(window))
            return static_cast<int>(dpi);
    }
    const WindowDC dc(window);
    const int dpi = dc ? GetDeviceCaps(dc.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : kUnscaledDpi;
}
