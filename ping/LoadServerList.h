#pragma once

#include "ServerList.h"

#include <string>
#include <vector>

// The entries of the server list file at `path` (lines in the file functions' code page, GBK on a
// Chinese Windows), each with the unmeasured latency. A file that cannot be opened logs
// "op pset fail" and gives no entries.
std::vector<ServerEntry> LoadServerList(const std::wstring& path);
