/*
 * Reads the performance counter as milliseconds, and finds a process's window by enumerating
 * top-level windows with a callback that fills a record on the caller's stack.
 */
#include "BenchSupport.h"

#include <cwchar>

namespace {

struct Search {
    DWORD process;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[128] = {};
    if (owner == search->process && IsWindowVisible(window) && GetClassNameW(window, name, 128) &&
        wcscmp(name, search->className) == 0) {
        search->found = window;
        // Stops the enumeration, so a later match cannot overwrite this one.
        return FALSE;
    }
    return TRUE;
}

} // namespace

double MillisecondsNow()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Converting before multiplying avoids integer overflow; 25,000,000 ticks at 10,000,000 per
    // second give 2500 ms.
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

HWND VisibleWindowOf(DWORD process, const wchar_t* className)
{
    Search search = {process, className, nullptr};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
