#include "ClockSync.h"

#include "DaytimeReply.h"
#include "DeploySettings.h"
#include "TcpConnect.h"

#include <memory>

namespace {

constexpr int kReplyBufferSize = 100;

} // namespace

ClockSyncJob ClockSyncJobFor(HWND overlay)
{
    ClockSyncJob job;
    job.server = theDeploySettings().timeServer;
    job.port = static_cast<unsigned short>(theDeploySettings().timeServerPort);
    job.overlay = overlay;
    return job;
}

bool SyncClockOnce(const ClockSyncJob& job)
{
    WinsockSession winsock;
    if (!winsock.Started())
        return false;
    const TcpConnection connection = ConnectTcp(job.server, job.port, job.connectTimeoutMs);
    if (!connection.socket.Valid())
        return false;
    char reply[kReplyBufferSize] = {};
    const int received = ReceiveOnce(connection.socket, reply, sizeof reply, job.receiveTimeoutMs);
    if (received <= 0)
        return false;
    const std::optional<LocalTime> time = ChinaTimeFromDaytimeReply(
        std::string_view(reply, static_cast<size_t>(received)), job.readLocalTime().milliseconds);
    if (!time)
        return false;
    job.setLocalTime(*time);
    return true;
}

DWORD WINAPI SyncClock(LPVOID parameter)
{
    const std::unique_ptr<ClockSyncJob> job(static_cast<ClockSyncJob*>(parameter));
    try {
        // The refresh belongs to the overlay's thread; a closed overlay has nothing to refresh.
        if (SyncClockOnce(*job) && job->overlay && IsWindow(job->overlay))
            PostMessageW(job->overlay, kClockSetMessage, 0, 0);
    } catch (...) {
        // Failures are silent: the clock simply stays as it was.
    }
    return 0;
}

bool StartClockSync(const ClockSyncJob& job)
{
    auto copy = std::make_unique<ClockSyncJob>(job);
    HANDLE thread = CreateThread(nullptr, 0, SyncClock, copy.get(), 0, nullptr);
    if (!thread)
        return false;
    copy.release(); // the worker owns it now
    CloseHandle(thread);
    return true;
}
