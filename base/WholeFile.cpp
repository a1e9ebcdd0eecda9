/*
 * Reads the file in 16 KB chunks until a read returns nothing. The content is gathered aside and
 * moved into the caller's string only at the end, so a failure halfway leaves that string empty.
 */
#include "WholeFile.h"

#include "Handles.h"

#include <utility>

bool ReadWholeFile(const std::wstring& path, std::string& bytes, std::uint64_t limit)
{
    bytes.clear();
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || static_cast<std::uint64_t>(size.QuadPart) > limit)
        return false;
    // The size is a hint: a file that grows or shrinks while we read is read to its end.
    std::string content;
    content.reserve(static_cast<std::size_t>(size.QuadPart));
    char chunk[16 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr))
            return false;
        if (got == 0)
            break;
        // The limit is tested again for each chunk, since the file may have grown after its size
        // was taken.
        if (content.size() + got > limit)
            return false;
        content.append(chunk, got);
    }
    bytes = std::move(content);
    return true;
}
