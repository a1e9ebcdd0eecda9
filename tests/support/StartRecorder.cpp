// Stands in for a program that the code under test starts (Updater.exe for the companion,
// Orvane.exe for the updater's batch): records each start, with the working folder it was given,
// as a line "started in FOLDER" (UTF-16, CRLF) in the file ORVANE_START_RECORD beside itself, and
// ends. Built once per stand-in, with the record's name as a define.
#include <windows.h>

#include <string>

#ifndef ORVANE_START_RECORD
#error "ORVANE_START_RECORD names the record file"
#endif

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring record = exe;
    record = record.substr(0, record.rfind(L'\\') + 1) + L"" ORVANE_START_RECORD;

    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring line = std::wstring(L"started in ") + folder + L"\r\n";

    HANDLE file = CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
    return 0;
}
