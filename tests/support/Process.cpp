/*
 * Copies built programs into a folder and runs one there to its end, within a time limit.
 */
#include "Process.h"

#include "Files.h"

#include <windows.h>

bool InstallFromBuild(const std::wstring& folder, std::initializer_list<const wchar_t*> files)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring build = TestProgramFolder();
    for (const wchar_t* name : files)
        if (!CopyFileW((build + L"\\" + name).c_str(), (folder + L"\\" + name).c_str(), FALSE))
            return false;
    return true;
}

long RunAndWait(const std::wstring& exe, const std::wstring& folder, unsigned timeoutMs)
{
    // The quotes keep a path with spaces together as one argument, and CreateProcessW needs a
    // writable buffer, hence the local string.
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    long result = -1;
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        result = static_cast<long>(code);
    } else {
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess only starts the ending; the wait gives the process time to be gone
        // before the caller goes on, for instance to delete its folder.
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hProcess);
    return result;
}
