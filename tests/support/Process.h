#pragma once

#include <string>

// Copies the named files from the test programs' folder into `folder` (an installation folder
// of its own for each end-to-end test).
bool InstallFromBuild(const std::wstring& folder, std::initializer_list<const wchar_t*> files);

// Runs `exe` with `folder` as its working folder; waits at most `timeoutMs`. Returns the exit code,
// or -1 when it could not start or did not end in time (then it is terminated).
long RunAndWait(const std::wstring& exe, const std::wstring& folder, unsigned timeoutMs);
