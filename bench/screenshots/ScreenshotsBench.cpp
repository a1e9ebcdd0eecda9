// The screenshot manager over many large pictures: starts the companion from FOLDER, waits for
// its main window, asks it to open the manager (0x40C) and measures from that request to the
// manager's window shown, and to every tile's picture decoded (no control of the window reports
// itself busy any more and it holds TILES thumbnails). Then closes the companion.
//
//   screenshots_bench FOLDER TILES [HOLD_MS]
//
// With HOLD_MS the manager stays open that long after the measurement and its window's screen
// rectangle is printed (for pictures of it).
#include "Handles.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT kOpenScreenshots = 0x40C;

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
        return FALSE;
    }
    return TRUE;
}

HWND WindowOf(DWORD process, const wchar_t* className)
{
    Search search = {process, className, nullptr};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart * 1000.0 / frequency.QuadPart;
}

// Thumbnails (check buttons) in the window and how many of them are still busy; -1 when the
// window's tree cannot be read.
bool CountTiles(HWND window, long& tiles, long& busy)
{
    IAccessible* root = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&root))))
        return false;
    long count = 0;
    root->get_accChildCount(&count);
    tiles = 0;
    busy = 0;
    for (long id = 1; id <= count; ++id) {
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_I4;
        child.lVal = id;
        VARIANT role, state;
        VariantInit(&role);
        VariantInit(&state);
        if (SUCCEEDED(root->get_accRole(child, &role)) && role.vt == VT_I4 &&
            role.lVal == ROLE_SYSTEM_CHECKBUTTON) {
            ++tiles;
            if (SUCCEEDED(root->get_accState(child, &state)) && state.vt == VT_I4 &&
                (state.lVal & STATE_SYSTEM_BUSY))
                ++busy;
        }
    }
    root->Release();
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: screenshots_bench FOLDER TILES [HOLD_MS]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    const long expected = std::wcstol(argv[2], nullptr, 10);
    CoInitialize(nullptr);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    std::wstring commandLine = L"\"" + folder + L"\\Orvane.exe\"";
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started)) {
        std::fprintf(stderr, "cannot start Orvane.exe: %lu\n", GetLastError());
        return 1;
    }
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);

    HWND main = nullptr;
    for (double until = Now() + 60000; !main && Now() < until; Sleep(20))
        main = WindowOf(started.dwProcessId, L"TavrinUIFram");
    if (!main) {
        std::fprintf(stderr, "no main window\n");
        TerminateProcess(process.Get(), 1);
        return 1;
    }
    Sleep(2000); // let the start-up's own work settle

    const double asked = Now();
    PostMessageW(main, kOpenScreenshots, 0, 0);
    HWND manager = nullptr;
    for (double until = asked + 60000; !manager && Now() < until; Sleep(2))
        manager = WindowOf(started.dwProcessId, L"MessageWnd");
    const double shown = Now();
    if (!manager) {
        std::fprintf(stderr, "the manager did not show\n");
        TerminateProcess(process.Get(), 1);
        return 1;
    }
    long tiles = 0, busy = 0;
    double decoded = -1;
    for (double until = asked + 600000; Now() < until; Sleep(50)) {
        if (CountTiles(manager, tiles, busy) && tiles == expected && busy == 0) {
            decoded = Now();
            break;
        }
    }
    std::printf("tiles: %ld\n", tiles);
    std::printf("window shown: %.0f ms after the request\n", shown - asked);
    if (decoded < 0)
        std::printf("every tile decoded: not within 10 minutes (%ld still busy)\n", busy);
    else
        std::printf("every tile decoded: %.0f ms after the request\n", decoded - asked);
    if (argc == 4) {
        RECT window = {};
        GetWindowRect(manager, &window);
        std::printf("manager window: %ld %ld %ld %ld\n", window.left, window.top,
                    window.right - window.left, window.bottom - window.top);
        std::fflush(stdout);
        Sleep(static_cast<DWORD>(std::wcstol(argv[3], nullptr, 10)));
    }
    std::fflush(stdout);

    PostMessageW(manager, WM_CLOSE, 0, 0);
    Sleep(500);
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.Get(), 30000) != WAIT_OBJECT_0)
        TerminateProcess(process.Get(), 1);
    CoUninitialize();
    return decoded < 0 ? 1 : 0;
}
