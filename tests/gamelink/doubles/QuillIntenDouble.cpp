// QuillInten.dll for the tests: the WH_CBT hook procedure counts the windows it sees created and
// passes everything on.
#include <windows.h>

namespace {
volatile LONG windowCreations = 0;
} // namespace

extern "C" LRESULT CALLBACK MyMessageProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND)
        InterlockedIncrement(&windowCreations);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" LONG __cdecl RecordedWindowCreations()
{
    return InterlockedCompareExchange(&windowCreations, 0, 0);
}
