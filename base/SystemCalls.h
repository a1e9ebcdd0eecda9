#pragma once

// System functions that not every supported Windows has (the shipped 32-bit build still starts on
// Windows 7): looked up by name once, at first use, and null where the system lacks them. Every
// such lookup of the programs is here.

#include <windows.h>

struct SystemCalls {
    // user32, Windows 10 1607 on.
    UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
    // user32, Windows 10 1703 on; the context is a DPI_AWARENESS_CONTEXT.
    BOOL(WINAPI* setProcessDpiAwarenessContext)(HANDLE) = nullptr;
    // kernel32, Windows 10 1607 on.
    HRESULT(WINAPI* setThreadDescription)(HANDLE, PCWSTR) = nullptr;
    // ntdll, only under Wine: its version text.
    const char*(CDECL* wineGetVersion)() = nullptr;
};

// Safe from any thread.
const SystemCalls& theSystemCalls();

// Whether the process runs under Wine rather than Windows.
inline bool RunningUnderWine()
{
    return theSystemCalls().wineGetVersion != nullptr;
}
