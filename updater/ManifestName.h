#pragma once

#include <string>

// True when a relative name from the server manifest names a file inside the installation folder:
// folders separated by "\" only (the file functions would also take "/", which the manifest
// never uses and the local manifest never matches), no drive or absolute path, no "." or ".."
// level, no alternate data stream, no device name, no character that file names cannot hold.
bool IsSafeManifestName(const std::wstring& name);
