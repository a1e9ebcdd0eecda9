#pragma once

#include "LatencyMeasurer.h"
#include "SmallFetch.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

// Where the server list is published below the server base address.
std::wstring ServerListAddress(const std::wstring& serverBase);
// Far more than any list of servers; a larger file is not read.
constexpr std::size_t kServerListLimit = 1 << 20;

// Start-up's server list: the fetched list file read into theServerList. A failed fetch leaves
// the list empty.
void LoadServerListAtStartup(const FetchedFile& list);
// Fetches the published list below `serverBase`, then the same.
void LoadServerListAtStartup(const std::wstring& serverBase);

// How often every server is measured again.
constexpr std::chrono::seconds kLatencyRefreshInterval{5};

// A running measurer that keeps theServerList's latencies current until it is destroyed.
std::unique_ptr<LatencyMeasurer> StartServerLatencyMeasurer();
