#include "LoadServerList.h"

#include "Log.h"
#include "TextUtil.h"

#include <windows.h>

std::vector<ServerEntry> LoadServerList(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        theLog->Write(LogInter, L"op pset fail\n", true);
        return {};
    }
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        text.append(chunk, got);
    CloseHandle(file);
    return ParseServerList(text, FileCodePageToWide);
}
