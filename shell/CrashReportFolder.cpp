/*
 * Builds the crash report path from a base folder and a fixed suffix, then has every level
 * created.
 */
#include "CrashReportFolder.h"

#include "TextUtil.h"

#include <windows.h>

std::wstring CrashReportFolder(const std::wstring& userDataFolder)
{
    const wchar_t suffix[] = L"\\30418\\OrvaneUIPro\\CrashRpt";
    std::wstring base = userDataFolder;
    if (base.empty()) {
        // The root of the current drive, as a relative path from "\" would give.
        wchar_t root[MAX_PATH] = {};
        // On failure the empty path makes CreateCrashReportFolder return false without creating
        // anything.
        if (GetFullPathNameW(L"\\", MAX_PATH, root, nullptr) == 0)
            return std::wstring();
        base = root;
    }
    // The suffix brings its own backslash, so a root such as "C:\" is cut to "C:" first.
    if (!base.empty() && base.back() == L'\\')
        base.pop_back();
    return base + suffix;
}

bool CreateCrashReportFolder(const std::wstring& userDataFolder)
{
    const std::wstring folder = CrashReportFolder(userDataFolder);
    return !folder.empty() && CreateFolderPath(folder);
}

bool CreateCrashReportFolder()
{
    return CreateCrashReportFolder(UserDataFolder());
}
