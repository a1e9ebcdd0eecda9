#pragma once

#include "LatencyMeasurer.h"

#include <chrono>
#include <memory>
#include <string>

// Start-up's server list: fetches the published list (serverBase + "ServersIP/Ping.ini") into
// "TV.temp" in the program folder, reads it into theServerList and deletes the file. A failed
// fetch leaves the list empty, as a missing file does.
void LoadServerListAtStartup(const std::wstring& programFolder, const std::wstring& serverBase);

// How often every server is measured again.
constexpr std::chrono::seconds kLatencyRefreshInterval{5};

// A running measurer that keeps theServerList's latencies current until it is destroyed.
std::unique_ptr<LatencyMeasurer> StartServerLatencyMeasurer();
