#include "ConnectLatency.h"

#include "ServerAddress.h"
#include "ServerList.h"
#include "TcpConnect.h"

#include <cmath>

int MeasureConnectLatency(const std::wstring& address, const std::atomic<bool>& stopping)
{
    const std::optional<ServerEndpoint> endpoint = ParseServerAddress(address);
    if (!endpoint)
        return kUnreachableLatency;
    WinsockSession winsock;
    if (!winsock.Started())
        return kUnreachableLatency;
    const TcpConnection connection =
        ConnectTcp(endpoint->host, endpoint->port, kLatencyProbeTimeoutMs, &stopping);
    if (!connection.socket.Valid())
        return kUnreachableLatency;
    return static_cast<int>(std::lround(connection.connectMilliseconds));
}
