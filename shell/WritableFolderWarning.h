#pragma once

// The start-up step that tells the player when an elevated companion runs from a folder that
// standard users may write: whatever they put there (a library, a settings file) would run or be
// trusted with administrator rights.

#include <string>

constexpr wchar_t kWritableFolderSection[] = L"Startup";
constexpr wchar_t kWritableFolderWarnedKey[] = L"WritableFolderWarned";

// When this process runs elevated from such a folder: writes one record to the interface log on
// every start, and shows the warning once per folder (remembered in "user\ResInfo.ini").
void WarnWhenProgramFolderIsWritable(const std::wstring& programFolder);
