/*
 * Builds the address of the published list, fetches it under a size cap, parses it into
 * theServerList and starts a measurer on that same list.
 */
#include "ServerListStartup.h"

#include "ConnectLatency.h"
#include "LoadServerList.h"

std::wstring ServerListAddress(const std::wstring& serverBase)
{
    // No separator is added here, so `serverBase` has to end with a slash.
    return serverBase + L"ServersIP/Ping.ini";
}

void LoadServerListAtStartup(const FetchedFile& list)
{
    theServerList.Replace(ServerListOf(list));
}

void LoadServerListAtStartup(const std::wstring& serverBase)
{
    LoadServerListAtStartup(FetchSmall(ServerListAddress(serverBase), kServerListLimit));
}

std::unique_ptr<LatencyMeasurer> StartServerLatencyMeasurer()
{
    auto measurer = std::make_unique<LatencyMeasurer>(theServerList, MeasureConnectLatency,
                                                      kLatencyRefreshInterval);
    measurer->Start();
    return measurer;
}
