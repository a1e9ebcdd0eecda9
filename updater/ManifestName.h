#pragma once

#include <string>

// True when a relative name from the server manifest names a file inside the installation folder:
// no drive or absolute path, no "." or ".." level, no alternate data stream, no device name, no
// character that Windows file names cannot hold. Both "\" and "/" count as separators, as they do
// for the file functions.
bool IsSafeManifestName(const std::wstring& name);
