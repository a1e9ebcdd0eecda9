#pragma once

#include <windows.h>

// Milliseconds on the performance counter, for differences only.
double MillisecondsNow();

// The first visible top-level window of `process` with the class `className`; null when none.
HWND VisibleWindowOf(DWORD process, const wchar_t* className);
