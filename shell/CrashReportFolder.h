#pragma once

// Where crash reports go, made ready at start-up.

#include <string>

// `userDataFolder` (the roaming application data) + "\30418\OrvaneUIPro\CrashRpt"; when that folder
// is unknown (empty), the same path below the root of the current drive.
std::wstring CrashReportFolder(const std::wstring& userDataFolder);

// Creates that folder with every missing level; false at the first level that cannot be made.
bool CreateCrashReportFolder(const std::wstring& userDataFolder);
// The same for the current user (start-up: made ready even though nothing writes there yet; the
// result does not matter).
bool CreateCrashReportFolder();
