#include "FuncInteraction.h"

#include "GameProcess.h"
#include "Handles.h"
#include "IPCToolClassNamePipe.h"
#include "WindowPoster.h"

namespace {

constexpr DWORD kPollIntervalMs = 1000;
constexpr std::size_t kMaxPathText = 259;

// The game thread: it reads only what it was handed, so it never touches the service.
void WatchGame(const std::wstring& path, WindowQueue& toMainWindow, StopSignal& stop)
{
    HANDLE cancel = stop.Event();
    UniqueHandle game;
    if (DWORD running = FindGameProcess(path)) {
        game.Reset(OpenProcess(SYNCHRONIZE, FALSE, running));
    } else {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &started)) {
            const UniqueHandle thread(started.hThread);
            game.Reset(started.hProcess);
        }
    }
    if (game) {
        HANDLE waits[2] = {game.Get(), cancel};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
            return;
    } else if (WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0) {
        return;
    }
    // Posted, not sent: the UI thread may be waiting for this thread in Stop. The message is
    // the whole request; the main window's handler does the work.
    toMainWindow.Post([] {});
}

} // namespace

CFuncInteraction::CFuncInteraction(std::wstring pipeName) : m_pipeName(std::move(pipeName)) {}

CFuncInteraction::~CFuncInteraction()
{
    Stop();
}

int CFuncInteraction::Start()
{
    if (m_worker.Running())
        return 1;
    if (!m_pipe) {
        auto pipe = std::make_unique<IPCToolClassNamePipe>(IPCToolClassNamePipe::RoleServer);
        // A name another process serves already would take the game side's connections: no
        // server then (an instance answers the wait, busy or not; none gives "not found").
        const std::wstring fullName = pipewire::FullPipeName(m_pipeName);
        if (WaitNamedPipeW(fullName.c_str(), 1) || GetLastError() != ERROR_FILE_NOT_FOUND)
            return 0;
        if (!pipe->Create(m_pipeName, 0))
            return 0;
        m_pipe = std::move(pipe);
    }
    return m_worker.Start("interaction poll", [this](StopSignal& stop) { PollPipe(stop); }) ? 1 : 0;
}

void CFuncInteraction::Stop()
{
    m_worker.RequestStop();
    if (m_pipe)
        m_pipe->Shutdown(); // a peer stalled in the middle of a record must not hold the worker
    m_worker.Join();
    EndGameWatch();
    m_pipe.reset();
}

void CFuncInteraction::PollPipe(StopSignal& stop)
{
    while (!stop.Requested()) {
        ReceiveFrame();
        SendPending(stop);
        if (WaitForSingleObject(stop.Event(), kPollIntervalMs) != WAIT_TIMEOUT)
            break;
    }
}

void CFuncInteraction::ReceiveFrame()
{
    const std::uint32_t code = m_pipe->GetPendingCode();
    if (code == 0)
        return;
    m_peerCode = code;
    unsigned char typeBytes[4];
    if (!m_pipe->RecvPacket(typeBytes, sizeof typeBytes, code))
        return;
    // The peer sends nothing but records; of any other frame only the type is consumed.
    if (pipewire::GetUint32(typeBytes) != pipewire::kTypeRecord)
        return;
    Record record = {};
    if (!m_pipe->RecvPacket(record.data(), static_cast<std::uint32_t>(record.size()), code))
        return;
    if (pipewire::RecordKind(record.data(), record.size()) == pipewire::kKindPeerReady)
        m_peerReady = true;
}

void CFuncInteraction::SendPending(const StopSignal& stop)
{
    if (!m_pipe || !m_peerReady)
        return;
    const std::uint32_t code = m_peerCode;
    // Taken out under the locks, sent outside them: a slow peer must not block the callers.
    ShortRecord shortRecord;
    bool sendShort = false;
    {
        std::lock_guard<std::mutex> lock(m_shortRecordLock);
        sendShort = m_shortRecordPending;
        m_shortRecordPending = false;
        shortRecord = m_shortRecord;
    }
    if (sendShort)
        m_pipe->SendPacket(shortRecord.data(), static_cast<std::uint32_t>(shortRecord.size()), code,
                           pipewire::kTypeShortRecord);
    std::deque<Record> records;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        records.swap(m_queue);
    }
    for (const Record& record : records) {
        if (stop.Requested())
            break;
        m_pipe->SendPacket(record.data(), static_cast<std::uint32_t>(record.size()), code,
                           pipewire::kTypeRecord);
    }
}

void CFuncInteraction::QueueRecord(const Record& record)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_queue.push_back(record);
}

void CFuncInteraction::SetShortRecord(const ShortRecord& record)
{
    std::lock_guard<std::mutex> lock(m_shortRecordLock);
    m_shortRecord = record;
    m_shortRecordPending = true;
}

int CFuncInteraction::LaunchGame(const std::wstring& programFolder, HWND mainWindow,
                                 const std::wstring& gameFolder, const std::wstring& filePart)
{
    if (programFolder.empty() || gameFolder.empty() || filePart.empty())
        return 0;
    m_gameFolder = gameFolder.substr(0, kMaxPathText);
    m_filePart = filePart.substr(0, kMaxPathText);
    m_mainWindow = mainWindow;
    EnableDebugPrivilege();
    if (m_gameWatch.Running())
        return 1; // the game started before has not been reported as ended yet
    if (m_mainWindowGone)
        return 0;
    m_toMainWindow = MakeWindowQueue(mainWindow, kGameEndedMessage);
    return m_gameWatch.Start("game watch",
                             [path = m_gameFolder + m_filePart, toMainWindow = m_toMainWindow](
                                 StopSignal& stop) { WatchGame(path, *toMainWindow, stop); })
               ? 1
               : 0;
}

void CFuncInteraction::ResetGameState()
{
    if (m_toMainWindow)
        m_toMainWindow->Drain();
    EndGameWatch();
    m_mainWindow = nullptr;
    m_peerReady = false;
}

void CFuncInteraction::EndGameWatch()
{
    // The thread has posted its message and is ending, or is still waiting for the game: then it
    // stops waiting at once, and the game keeps running.
    m_gameWatch.Stop();
}

void CFuncInteraction::MainWindowGone()
{
    m_mainWindowGone = true;
    if (m_toMainWindow)
        m_toMainWindow->WindowGone();
}
