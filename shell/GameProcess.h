#pragma once

#include <windows.h>

#include <string>

// Id of a running process whose executable has the file name of `path` (case ignored); 0 when
// none does.
DWORD FindGameProcess(const std::wstring& path);

// Lets the companion open the game's process whoever started it; failures are ignored.
void EnableDebugPrivilege();
