#pragma once

// What both programs ask of the file system: whether a path is there, a file's size, a whole file
// written at once, and the files below a folder. Wide paths throughout; every answer is a return
// value.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace FileSystem {

// Anything at `path`: a file or a folder.
bool Exists(const std::wstring& path);
bool IsFile(const std::wstring& path);
bool IsFolder(const std::wstring& path);

// Bytes in the file at `path`; none when it is missing, unreadable or a folder.
std::optional<std::uint64_t> FileSize(const std::wstring& path);

// Replaces the file at `path` with `bytes`; readers may keep it open meanwhile. False when it
// could not be created or not every byte was written.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);

struct FoundFile {
    std::wstring path; // the folder walked, a backslash, the path below it
    std::uint64_t size = 0;
    FILETIME lastWrite = {};
    DWORD attributes = 0; // FILE_ATTRIBUTE_*, as the folder's listing gave them
};

// Every file below `folder`, depth first in the order the file system lists each folder (a
// sub-folder's files where the sub-folder is listed). A folder that is a junction or a symbolic
// link is neither listed nor entered: it may lead anywhere, including back up the tree. A file
// that is a reparse point is listed like any other. A missing folder gives nothing. Once `stop`
// (when given) is set, the walk ends with what it has found.
std::vector<FoundFile> FilesBelow(const std::wstring& folder,
                                  const std::atomic<bool>* stop = nullptr);

} // namespace FileSystem
