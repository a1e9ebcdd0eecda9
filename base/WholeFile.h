#pragma once

// Reading a whole file into memory: the settings, lists, manifests and certificates both programs
// read are small.

#include <cstdint>
#include <string>

// No file we read whole comes near this; a larger one is refused rather than read.
constexpr std::uint64_t kWholeFileLimit = 256ull << 20;

// Reads the file at `path` into `bytes`. Other processes may go on reading, writing or deleting
// it meanwhile. False, with `bytes` empty, when the file cannot be opened or read or is larger
// than `limit`; after a failed open, GetLastError() says why (ERROR_FILE_NOT_FOUND for a missing
// file).
bool ReadWholeFile(const std::wstring& path, std::string& bytes,
                   std::uint64_t limit = kWholeFileLimit);
