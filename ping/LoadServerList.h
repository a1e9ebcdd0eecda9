#pragma once

#include "ServerList.h"
#include "SmallFetch.h"

#include <vector>

// The entries of a fetched server list file (lines in the file functions' code page, GBK on a
// Chinese Windows), each with the unmeasured latency. A file that was not fetched, or came empty,
// logs "op pset fail" and gives no entries.
std::vector<ServerEntry> ServerListOf(const FetchedFile& file);
