#pragma once

// The rules of the start-up version check that need no system: comparing version texts, reading
// the server's version file, and the texts of the update prompt. Platform-free.

#include <string>

// 1 when `server` is newer than `local`, -1 when older, 0 when equal. Each text is taken apart
// at its dots, three times: the part before the first dot (or the whole text) counts by its
// decimal prefix (none gives 0) and the text continues after that dot (a text without a dot
// stays whole, so a shorter version repeats its last part). What is left after three equal parts
// decides in the same way.
int CompareVersions(const std::string& server, const std::string& local);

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
