/*
 * Creates a uniquely named folder on construction and hands it to the recursive RemoveTree on
 * destruction, which deletes children before their parent.
 */
#include "TempFolder.h"

#include <windows.h>

#include <atomic>

TempFolder::TempFolder()
{
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    // CreateDirectoryW fails on an existing name, so a folder left by an earlier process with the
    // same id moves on to the next number.
    for (;;) {
        m_path = std::wstring(base) + L"orvane-test-" + std::to_wstring(GetCurrentProcessId()) +
                 L"-" + std::to_wstring(counter++);
        if (CreateDirectoryW(m_path.c_str(), nullptr))
            break;
    }
}

TempFolder::~TempFolder()
{
    RemoveTree(m_path);
}

bool RemoveTree(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // DeleteFileW refuses read-only files.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return DeleteFileW(path.c_str()) != FALSE;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following these two entries would recurse without end.
            if (name != L"." && name != L"..")
                RemoveTree(path + L"\\" + name);
        } while (FindNextFileW(search, &found));
        // An open search handle would keep the folder from being removed.
        FindClose(search);
    }
    return RemoveDirectoryW(path.c_str()) != FALSE;
}
