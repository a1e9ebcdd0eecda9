// Stands in for CrashRpt.dll: its export number 9 adds a line to "crash-reporter-called.txt"
// beside the library.
#include <windows.h>

#include <string>

extern "C" int __cdecl CrashReporterEntry()
{
    HMODULE self = nullptr;
    wchar_t path[MAX_PATH] = {};
    // The function's own address picks out the module, so the path found is the library's and not
    // that of the program that loaded it. The reference count stays as it was, so there is no
    // handle to free.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&CrashReporterEntry), &self) ||
        !GetModuleFileNameW(self, path, MAX_PATH))
        return 0;
    std::wstring record = path;
    record = record.substr(0, record.rfind(L'\\') + 1) + L"crash-reporter-called.txt";
    // Append access puts the write at the end of the file, and OPEN_ALWAYS creates the file on the
    // first call.
    HANDLE file = CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD written = 0;
    WriteFile(file, "called\r\n", 8, &written, nullptr);
    CloseHandle(file);
    return 1;
}
