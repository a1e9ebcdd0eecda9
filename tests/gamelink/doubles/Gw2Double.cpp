// The game client as the launcher sees it: a process named Gw2.exe that runs until it is told to
// end. Never waits longer than two minutes, so that a failed test leaves nothing behind.
#include <windows.h>

int wmain()
{
    HANDLE end = CreateEventW(nullptr, TRUE, FALSE, L"OrvaneTestGw2End");
    if (!end)
        return 2;
    WaitForSingleObject(end, 120000);
    CloseHandle(end);
    return 0;
}
