#pragma once

// Putting downloaded files in place so that a power failure cannot leave a renamed but empty or
// zero-filled file: what was written reaches the disk before the file is closed, and the rename
// reaches it before the call returns.

#include "Handles.h"

#include <string>

// Flushes the stream's buffer and then the system's, and closes the file. True when all three
// worked; the file is closed either way.
bool FlushAndClose(StdioFile& file);
bool FlushAndClose(UniqueHandle& file);

// Moves `from` over `to` (replacing it) with write-through.
bool MoveDurably(const std::wstring& from, const std::wstring& to);
