#pragma once

#include <windows.h>

// The dots per inch a window is drawn at: its monitor's where the system tracks that per window
// (per-monitor aware, Windows 10 1607 on), else the screen's; 96 when neither is known. A null
// window asks for the screen's.
int WindowDpi(HWND window);
