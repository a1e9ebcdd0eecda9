#include "ClockSync.h"

#include "ClockOffset.h"
#include "Log.h"

#include "DaytimeReply.h"
#include "DeploySettings.h"
#include "TcpConnect.h"

#include <algorithm>

namespace {

constexpr int kReplyBufferSize = 100;
// How often a worker waiting for the reply looks at its stop request.
constexpr unsigned kReceiveSliceMs = 50;

// One read of at most `size` bytes within `timeoutMs`: the byte count, 0 when nothing came or
// the peer closed, -1 on an error or when `stopping` turned true first.
int ReceiveUnlessStopped(SOCKET socket, char* buffer, int size, unsigned timeoutMs,
                         const std::atomic<bool>* stopping)
{
    unsigned waited = 0;
    for (;;) {
        if (stopping && *stopping)
            return -1;
        const unsigned slice = std::min(kReceiveSliceMs, timeoutMs - waited);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket, &readable);
        timeval wait = {0, static_cast<long>(slice * 1000)};
        const int ready = select(0, &readable, nullptr, nullptr, &wait);
        if (ready < 0)
            return -1;
        if (ready > 0) {
            const int received = recv(socket, buffer, size, 0);
            return received < 0 ? -1 : received;
        }
        waited += slice;
        if (waited >= timeoutMs)
            return 0;
    }
}

} // namespace

ClockSyncJob ClockSyncJobFor(std::shared_ptr<WindowQueue> overlay,
                             std::function<void()> refreshRows)
{
    ClockSyncJob job;
    job.server = theDeploySettings().timeServer;
    job.port = static_cast<unsigned short>(theDeploySettings().timeServerPort);
    // Where the clock cannot be set (always under Wine) the overlay follows network time through
    // the measured offset instead.
    job.setLocalTime = [](const LocalTime& network) {
        NetworkClockOffset& offset = theNetworkClockOffset();
        if (SetClockOrMeasureOffset(network, SetSystemLocalTime, ReadSystemLocalTime, offset))
            return true;
        if (theLog)
            theLog->Write(LogInter,
                          L"clock:set refused, offset " + std::to_wstring(offset.OffsetMs()) +
                              L" ms\n",
                          true);
        return false;
    };
    job.overlay = std::move(overlay);
    job.refreshRows = std::move(refreshRows);
    return job;
}

bool SyncClockOnce(const ClockSyncJob& job, const std::atomic<bool>* stopping)
{
    WinsockSession winsock;
    if (!winsock.Started())
        return false;
    const TcpConnection connection =
        ConnectTcp(job.server, job.port, job.connectTimeoutMs, stopping);
    if (!connection.socket.Valid())
        return false;
    char reply[kReplyBufferSize] = {};
    const int received = ReceiveUnlessStopped(connection.socket.Get(), reply, sizeof reply,
                                              job.receiveTimeoutMs, stopping);
    if (received <= 0)
        return false;
    const std::optional<LocalTime> time = ChinaTimeFromDaytimeReply(
        std::string_view(reply, static_cast<size_t>(received)), job.readLocalTime().milliseconds);
    if (!time || (stopping && *stopping))
        return false;
    job.setLocalTime(*time);
    return true;
}

void SyncClock(const ClockSyncJob& job, const StopSignal& stop)
{
    // Failures are silent: the clock simply stays as it was. The refresh belongs to the
    // overlay's thread; a closed overlay's queue drops it.
    if (SyncClockOnce(job, &stop.Flag()) && job.overlay && job.refreshRows)
        job.overlay->Post(job.refreshRows);
}

ClockSyncWorkers::~ClockSyncWorkers()
{
    // All asked first, so that they end side by side.
    for (auto& worker : m_workers)
        worker->RequestStop();
}

void ClockSyncWorkers::Collect()
{
    m_workers.erase(std::remove_if(m_workers.begin(), m_workers.end(),
                                   [](const std::unique_ptr<WorkerThread>& worker) {
                                       return worker->Finished();
                                   }),
                    m_workers.end());
}

std::size_t ClockSyncWorkers::Running()
{
    Collect();
    return m_workers.size();
}

bool ClockSyncWorkers::Start(const ClockSyncJob& job)
{
    Collect();
    auto worker = std::make_unique<WorkerThread>();
    if (!worker->Start("clock synchronisation", [job](StopSignal& stop) { SyncClock(job, stop); }))
        return false;
    m_workers.push_back(std::move(worker));
    return true;
}
