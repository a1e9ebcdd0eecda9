#include "FuncInteraction.h"

#include "GameProcess.h"

namespace {

constexpr DWORD kPollIntervalMs = 1000;
constexpr std::size_t kMaxPathText = 259;

// The game thread: it reads only what it was handed, so it never touches the service.
void WatchGame(std::wstring path, HWND mainWindow, HANDLE cancel)
{
    UniqueHandle game;
    if (DWORD running = FindGameProcess(path)) {
        game.Reset(OpenProcess(SYNCHRONIZE, FALSE, running));
    } else {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &started)) {
            CloseHandle(started.hThread);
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
    // Posted, not sent: the UI thread may be waiting for this thread in Stop.
    PostMessageW(mainWindow, kGameEndedMessage, 0, 0);
}

} // namespace

CFuncInteraction::CFuncInteraction(std::wstring pipeName)
    : m_pipeName(std::move(pipeName)), m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CFuncInteraction::~CFuncInteraction()
{
    Stop();
}

int CFuncInteraction::Start()
{
    if (m_worker.joinable())
        return 1;
    if (!m_stopEvent)
        return 0;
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
    m_stopRequested = false;
    ResetEvent(m_stopEvent.Get());
    try {
        m_worker = std::thread(&CFuncInteraction::PollPipe, this);
    } catch (...) {
        return 0;
    }
    return 1;
}

void CFuncInteraction::Stop()
{
    m_stopRequested = true;
    if (m_stopEvent)
        SetEvent(m_stopEvent.Get());
    if (m_pipe)
        m_pipe->Shutdown(); // a peer stalled in the middle of a record must not hold the worker
    if (m_worker.joinable())
        m_worker.join();
    EndGameWatch();
    m_pipe.reset();
}

void CFuncInteraction::PollPipe()
{
    while (!m_stopRequested) {
        ReceiveFrame();
        SendPending();
        if (WaitForSingleObject(m_stopEvent.Get(), kPollIntervalMs) != WAIT_TIMEOUT)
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

void CFuncInteraction::SendPending()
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
        if (m_stopRequested)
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
    if (m_gameThread.joinable())
        return 1; // the game started before has not been reported as ended yet
    m_gameCancel.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_gameCancel)
        return 0;
    try {
        m_gameThread =
            std::thread(WatchGame, m_gameFolder + m_filePart, mainWindow, m_gameCancel.Get());
    } catch (...) {
        m_gameCancel.Reset();
        return 0;
    }
    return 1;
}

void CFuncInteraction::ResetGameState()
{
    EndGameWatch();
    m_mainWindow = nullptr;
    m_peerReady = false;
}

void CFuncInteraction::EndGameWatch()
{
    // The thread has posted its message and is ending, or is still waiting for the game: then it
    // stops waiting at once, and the game keeps running.
    if (m_gameThread.joinable()) {
        SetEvent(m_gameCancel.Get());
        m_gameThread.join();
    }
    m_gameCancel.Reset();
}
