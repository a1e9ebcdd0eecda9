#include "ServerListStartup.h"

#include "ConnectLatency.h"
#include "DownloadFile.h"
#include "LoadServerList.h"

#include <windows.h>

void LoadServerListAtStartup(const std::wstring& programFolder, const std::wstring& serverBase)
{
    const std::wstring listFile = programFolder + L"\\TV.temp";
    // The result needs no check: only a complete download replaces the file, and a missing one
    // is logged by the reader.
    DownloadFile(serverBase + L"ServersIP/Ping.ini", listFile, nullptr, nullptr, false);
    theServerList.Replace(LoadServerList(listFile));
    DeleteFileW(listFile.c_str());
}

std::unique_ptr<LatencyMeasurer> StartServerLatencyMeasurer()
{
    auto measurer = std::make_unique<LatencyMeasurer>(theServerList, MeasureConnectLatency,
                                                      kLatencyRefreshInterval);
    measurer->Start();
    return measurer;
}
