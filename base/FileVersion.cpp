/*
 * Looks up the version string in two steps: the resource's first translation supplies the language
 * and code page that name the string table to read.
 */
#include "FileVersion.h"

#include <windows.h>

#include <cwchar>
#include <vector>

std::wstring ReadFileVersionText(const std::wstring& path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return std::wstring();
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return std::wstring();

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation))
        return std::wstring();

    wchar_t name[64];
    // Language 0x0409 with code page 0x04b0 gives "\StringFileInfo\040904b0\FILEVERSION".
    swprintf(name, 64, L"\\StringFileInfo\\%04x%04x\\FILEVERSION", translation->language,
             translation->codePage);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(data.data(), name, reinterpret_cast<void**>(&text), &length) ||
        length == 0 || !text)
        return std::wstring();
    // `text` points into `data`, so the result must be a copy before the buffer goes.
    return std::wstring(text);
}
