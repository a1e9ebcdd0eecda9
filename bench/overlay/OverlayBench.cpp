// Opens the event overlay of the companion that runs on this Wine's display and leaves it open:
// ticks the overlay switch of its main window, waits until the overlay shows ROWS rows and
// prints "ready". Exit code 1 on any failure. With "detail" it also rests the mouse on the first
// event's name until the detail window shows and prints the screen rectangle around both windows
// (for the README's picture).
//
//   overlay_bench ROWS [detail]
#include "RunningProgram.h"
#include "UiProbe.h"
#include "WindowDriver.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2 && !(argc == 3 && std::wstring(argv[2]) == L"detail")) {
        fwprintf(stderr, L"usage: overlay_bench ROWS [detail]\n");
        return 1;
    }
    const std::wstring lastRow = L"eventName" + std::wstring(argv[1]);
    ComApartment com;

    HWND main = nullptr;
    WaitUntil([&] { return (main = FindWindowW(L"TavrinUIFram", nullptr)) != nullptr; }, 60000,
              200);
    DWORD processId = 0;
    if (main)
        GetWindowThreadProcessId(main, &processId);
    if (!main || !UiProbe(main).Click(L"UIDPS")) {
        fwprintf(stderr, L"no main window or no overlay switch\n");
        return 1;
    }
    // The window of the companion that holds `control`.
    const auto windowWith = [&](const std::wstring& control, UiControlInfo& info) -> HWND {
        for (HWND window : ProcessWindows(processId, L"MessageWnd"))
            if (UiProbe(window).Find(control, info))
                return window;
        return nullptr;
    };
    UiControlInfo row;
    HWND overlay = nullptr;
    if (!WaitUntil([&] { return (overlay = windowWith(lastRow, row)) != nullptr; }, 30000, 200)) {
        fwprintf(stderr, L"the overlay did not show its rows\n");
        return 1;
    }
    wprintf(L"ready\n");
    if (argc == 2)
        return 0;

    UiControlInfo name, line;
    UiProbe(overlay).Find(L"eventName1", name);
    const POINT client = ClientCentre(overlay, name.bounds);
    SetCursorPos((name.bounds.left + name.bounds.right) / 2,
                 (name.bounds.top + name.bounds.bottom) / 2);
    PostMessageW(overlay, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    HWND detail = nullptr;
    if (!WaitUntil([&] { return (detail = windowWith(L"retime1", line)) != nullptr; }, 10000,
                   200)) {
        fwprintf(stderr, L"no detail window\n");
        return 1;
    }
    Sleep(1000); // its picture and texts painted
    RECT a, b, both;
    GetWindowRect(overlay, &a);
    GetWindowRect(detail, &b);
    UnionRect(&both, &a, &b);
    wprintf(L"rect %ld %ld %ld %ld\n", both.left, both.top, both.right, both.bottom);
    return 0;
}
