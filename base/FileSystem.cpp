/*
 * Answers questions about paths with Win32 calls and reports failure through the return value.
 * Exists, IsFile and IsFolder read the same attribute word, while FilesBelow prepares the folder
 * path and lets CollectFiles walk it recursively into one shared list.
 */
#include "FileSystem.h"

#include "Handles.h"

#include <algorithm>

namespace FileSystem {

namespace {

DWORD Attributes(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str());
}

// Expects `folder` to end in a backslash, because the pattern and the found names are appended
// directly.
void CollectFiles(const std::wstring& folder, std::vector<FoundFile>& files,
                  const std::atomic<bool>* stop)
{
    WIN32_FIND_DATAW entry;
    FindHandle search(FindFirstFileW((folder + L"*").c_str(), &entry));
    if (!search)
        return;
    do {
        // Each level tests this before its next entry, so a stop inside a sub-folder also ends the
        // callers' loops.
        if (stop && stop->load())
            return;
        const std::wstring name = entry.cFileName;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            files.push_back(
                {folder + name,
                 (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow,
                 entry.ftLastWriteTime, entry.dwFileAttributes});
        } else if (name != L"." && name != L".." &&
                   !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            CollectFiles(folder + name + L"\\", files, stop);
        }
    } while (FindNextFileW(search.Get(), &entry));
}

} // namespace

bool Exists(const std::wstring& path)
{
    return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    // A missing path yields all bits set, the folder bit included, so the first test keeps it from
    // passing as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::uint64_t> FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // With a high half of 1 and a low half of 5 this gives 4294967301.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    // WriteFile takes 32-bit counts.
    for (std::size_t done = 0; done < bytes.size();) {
        // Pieces of at most 1 GiB: 2.5 GiB goes out as 1, 1 and 0.5.
        const DWORD count =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data() + done, count, &written, nullptr) ||
            written != count)
            return false;
        done += written;
    }
    return true;
}

std::vector<FoundFile> FilesBelow(const std::wstring& folder, const std::atomic<bool>* stop)
{
    std::vector<FoundFile> files;
    // With a backslash added, an empty path would become the root of the current drive.
    if (folder.empty())
        return files;
    CollectFiles(folder.back() == L'\\' ? folder : folder + L'\\', files, stop);
    return files;
}

} // namespace FileSystem
