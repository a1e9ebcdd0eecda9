/*
 * Finds a running process by its executable's name in a snapshot of the process list, and enables
 * the debug privilege in this process's own token.
 */
#include "GameProcess.h"

#include "Handles.h"

#include <tlhelp32.h>

DWORD FindGameProcess(const std::wstring& path)
{
    // Only the whole file name counts: a process named after any piece of the folder ("System",
    // "svchost.exe") is not the game.
    const std::size_t separator = path.find_last_of(L"\\/");
    const std::wstring fileName =
        separator == std::wstring::npos ? path : path.substr(separator + 1);
    // A path that ends in a separator, such as "C:\Game\", leaves no name to look for.
    if (fileName.empty())
        return 0;
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return 0;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless dwSize holds the structure's size beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        // The comparison does not depend on the locale; when several processes share the name, the
        // first in the snapshot wins.
        if (CompareStringOrdinal(entry.szExeFile, -1, fileName.c_str(), -1, TRUE) == CSTR_EQUAL)
            return entry.th32ProcessID;
    }
    return 0;
}

void EnableDebugPrivilege()
{
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &rawToken))
        return;
    UniqueHandle token(rawToken);
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // The privilege's LUID is looked up by name because it is not a fixed number across systems.
    // AdjustTokenPrivileges can enable only a privilege the token already holds.
    if (LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof privileges, nullptr, nullptr);
}
