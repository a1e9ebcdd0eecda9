/*
 * Flushes, closes and renames files so that the bytes are on disk before a new name points at
 * them.
 */
#include "DurableFile.h"

#include <io.h>

bool FlushAndClose(StdioFile& file)
{
    if (!file)
        return false;
    bool flushed = std::fflush(file.Get()) == 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.Get())));
    flushed = flushed && handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
    // Close stands first, so the file is closed even after a failed flush.
    return file.Close() && flushed;
}

bool FlushAndClose(UniqueHandle& file)
{
    if (!file)
        return false;
    const bool flushed = FlushFileBuffers(file.Get()) != FALSE;
    return file.Close() && flushed;
}

bool MoveDurably(const std::wstring& from, const std::wstring& to)
{
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}
