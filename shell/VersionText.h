#pragma once

// The rules of the start-up version check that need no system: comparing version texts, reading
// the server's version file, and the texts of the update prompt. Platform-free.

#include "VersionOrder.h"

#include <string>

// The last non-empty line of a text file's content (line ends LF or CR LF); empty when none.
std::string LastNonEmptyLine(const std::string& content);

// The version as the player sees it: cut at its last dot ("1.3.0.158" gives "1.3.0"); a text
// without a dot stays whole.
std::wstring CutAtLastDot(const std::wstring& version);

// The question of the update prompt, from the versions already cut.
std::wstring UpdatePromptText(const std::wstring& serverVersion, const std::wstring& localVersion);

// The texts of the two boxes of the check.
inline const wchar_t* const kUpdatePromptTitle = L"更新提示";
inline const wchar_t* const kNetworkErrorTitle = L"错误";
inline const wchar_t* const kNetworkErrorText = L"\n\t网络连接错误";
// The update program, started from the program folder after the player agrees to update.
inline const wchar_t* const kUpdaterProgram = L"Updater.exe";
