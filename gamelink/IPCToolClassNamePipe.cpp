#include "IPCToolClassNamePipe.h"

#include "PipeTransfer.h"
#include "PipeWire.h"

#include <sddl.h>

#include <vector>

namespace {

constexpr std::int64_t kSweepIntervalSeconds = 3000;
// The stop request and the sweep are looked at at least this often while waiting for a client.
constexpr DWORD kConnectWaitMs = 1600;
// Pause before a failed pipe instance is created again (all 24 may be in use until a sweep).
constexpr DWORD kInstanceRetryMs = 250;
constexpr int kDeleteEventTries = 50;
constexpr DWORD kDeleteEventRetryMs = 50;
constexpr DWORD kCodeTakenPauseMs = 500;
// A client that finds no free instance tries again for about a second before it gives up.
constexpr int kInstanceGapTries = 20;
constexpr DWORD kInstanceGapPauseMs = 50;

std::int64_t TickSeconds()
{
    // Monotonic: the companion sets the PC clock, which must not stall or hurry the sweep.
    return static_cast<std::int64_t>(GetTickCount64() / 1000);
}

// SDDL text of the current user's SID; empty when the token cannot say.
std::wstring CurrentUserSid()
{
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
        return {};
    UniqueHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size))
        return {};
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

struct PendingConnect {
    UniqueHandle instance;
    UniqueHandle event;
    OVERLAPPED operation = {};

    PendingConnect() = default;
    PendingConnect(const PendingConnect&) = delete;
    PendingConnect& operator=(const PendingConnect&) = delete;
    // A connect still in flight must finish before the OVERLAPPED goes away.
    ~PendingConnect() { Abandon(); }

    void Abandon()
    {
        if (instance && event) {
            DWORD ignored = 0;
            if (CancelIoEx(instance.Get(), &operation) || GetLastError() != ERROR_NOT_FOUND)
                GetOverlappedResult(instance.Get(), &operation, &ignored, TRUE);
        }
        instance.Reset();
        event.Reset();
    }
};

} // namespace

void IPCToolClassNamePipe::SecurityDescriptorFree::operator()(void* descriptor) const
{
    LocalFree(descriptor);
}

IPCToolClassNamePipe::TableLock::TableLock(HANDLE mutex)
    : m_mutex(mutex), m_held(WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0)
{
}

IPCToolClassNamePipe::TableLock::~TableLock()
{
    if (m_held)
        ReleaseMutex(m_mutex);
}

IPCToolClassNamePipe::IPCToolClassNamePipe(int role, SecondsClock clock)
    : m_tableLock(CreateMutexW(nullptr, FALSE, nullptr)),
      m_role(role >= RoleNone && role <= RoleClient ? role : RoleNone),
      m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_clock(clock ? std::move(clock) : SecondsClock(TickSeconds))
{
}

IPCToolClassNamePipe::~IPCToolClassNamePipe()
{
    if (m_role == RoleClient && m_clientDeleteEvent)
        SetEvent(m_clientDeleteEvent.Get()); // tells the server this client is leaving
    Shutdown();
    m_serverThread.Join();
}

void IPCToolClassNamePipe::Shutdown()
{
    m_stopRequested = true;
    if (m_stopEvent)
        SetEvent(m_stopEvent.Get());
}

bool IPCToolClassNamePipe::Create(const std::wstring& name, std::uint32_t code)
{
    m_name = name;
    switch (m_role) {
    case RoleServer:
        return StartServer();
    case RoleClient:
        return ClientHandshake(code);
    default:
        return false;
    }
}

bool IPCToolClassNamePipe::StartServer()
{
    if (m_serverThread.Running() || !m_stopEvent || !m_tableLock)
        return false;
    // Only this user's processes, administrators and the system may open the pipe or touch a
    // client's delete event; no security descriptor, no server.
    const std::wstring sid = CurrentUserSid();
    if (sid.empty())
        return false;
    const std::wstring sddl = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        RecordLastError(GetLastError());
        return false;
    }
    m_security.reset(descriptor);
    return m_serverThread.Start("pipe server", [this, fullName = pipewire::FullPipeName(m_name)](
                                                   StopSignal&) { ServeClients(fullName); });
}

SECURITY_ATTRIBUTES IPCToolClassNamePipe::OwnerOnlyAttributes() const
{
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, m_security.get(), FALSE};
    return attributes;
}

void IPCToolClassNamePipe::ServeClients(std::wstring fullName)
{
    std::int64_t sweepMark = m_clock();
    PendingConnect listening;
    while (!m_stopRequested) {
        if (m_clock() - sweepMark >= kSweepIntervalSeconds) {
            sweepMark = m_clock();
            Sweep();
        }
        if (!listening.instance) {
            SECURITY_ATTRIBUTES attributes = OwnerOnlyAttributes();
            listening.instance.Reset(CreateNamedPipeW(
                fullName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                pipewire::kMaxInstances, pipewire::kBufferSize, pipewire::kBufferSize,
                pipewire::kDefaultTimeoutMs, &attributes));
            if (!listening.instance) {
                RecordLastError(GetLastError());
                WaitForSingleObject(m_stopEvent.Get(), kInstanceRetryMs);
                continue;
            }
            listening.event.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
            listening.operation = OVERLAPPED{};
            listening.operation.hEvent = listening.event.Get();
            if (!listening.event) {
                RecordLastError(GetLastError());
                listening.Abandon();
                WaitForSingleObject(m_stopEvent.Get(), kInstanceRetryMs);
                continue;
            }
            if (!ConnectNamedPipe(listening.instance.Get(), &listening.operation)) {
                const DWORD error = GetLastError();
                if (error == ERROR_PIPE_CONNECTED) {
                    // The client was quicker than the connect call: it is here already.
                    listening.event.Reset();
                    AcceptClient(std::move(listening.instance));
                    continue;
                }
                if (error != ERROR_IO_PENDING) {
                    RecordLastError(error);
                    listening.Abandon();
                    WaitForSingleObject(m_stopEvent.Get(), kInstanceRetryMs);
                    continue;
                }
            }
        }

        HANDLE waits[2] = {listening.event.Get(), m_stopEvent.Get()};
        const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kConnectWaitMs);
        if (woke == WAIT_TIMEOUT)
            continue;
        if (woke == WAIT_OBJECT_0 + 1)
            break;
        if (woke != WAIT_OBJECT_0) {
            RecordLastError(GetLastError());
            return; // as documented: a broken wait ends the server; registered clients stay
        }
        DWORD ignored = 0;
        const bool connected =
            GetOverlappedResult(listening.instance.Get(), &listening.operation, &ignored, FALSE);
        listening.event.Reset();
        UniqueHandle instance = std::move(listening.instance);
        if (connected)
            AcceptClient(std::move(instance));
        else
            RecordLastError(GetLastError());
    }
    listening.Abandon();
    TableLock lock(m_tableLock.Get());
    m_clients.Clear();
}

void IPCToolClassNamePipe::AcceptClient(UniqueHandle instance)
{
    // A client that connects and then sends nothing, or leaves, costs only its own instance: the
    // read gives up when it goes or when the server stops.
    unsigned char codeBytes[4];
    if (!ReadWhole(instance.Get(), codeBytes, sizeof codeBytes, m_stopEvent.Get()))
        return;
    const std::uint32_t code = pipewire::GetUint32(codeBytes);

    unsigned char reply[4];
    if (code == pipewire::kReplyRefused || code == pipewire::kReplyCodeTaken) {
        // 0 and 1 are answers, not codes: echo them (the client reads refusal or "taken") but do
        // not register a client nobody can address.
        pipewire::PutUint32(code, reply);
        WriteWhole(instance.Get(), reply, sizeof reply, m_stopEvent.Get());
        return;
    }

    SECURITY_ATTRIBUTES attributes = OwnerOnlyAttributes();
    UniqueHandle deleteEvent(
        CreateEventW(&attributes, FALSE, FALSE, pipewire::DeleteEventName(code, m_name).c_str()));
    if (!deleteEvent) {
        // Without its delete event the client could never be released; refuse it.
        pipewire::PutUint32(pipewire::kReplyRefused, reply);
        WriteWhole(instance.Get(), reply, sizeof reply, m_stopEvent.Get());
        return;
    }
    auto client = std::make_shared<ClientPipe>();
    client->pipe = std::move(instance);
    client->deleteEvent = std::move(deleteEvent);
    bool inserted = false;
    {
        TableLock lock(m_tableLock.Get());
        inserted = m_clients.Insert(code, client);
    }
    pipewire::PutUint32(inserted ? code : pipewire::kReplyCodeTaken, reply);
    WriteWhole(client->pipe.Get(), reply, sizeof reply, m_stopEvent.Get());
    // Not inserted: the last reference goes here, closing the instance and the event.
}

bool IPCToolClassNamePipe::Sweep()
{
    TableLock lock(m_tableLock.Get());
    return m_clients.Sweep([](const ClientRef& client) {
        const DWORD state = WaitForSingleObject(client->deleteEvent.Get(), 0);
        if (state == WAIT_FAILED)
            return SweepVerdict::Fail;
        DWORD waiting = 0;
        const bool peeked = PeekWaitingBytes(client->pipe.Get(), waiting);
        const DWORD peekError = peeked ? ERROR_SUCCESS : GetLastError();
        if (state == WAIT_OBJECT_0) {
            if (peeked && waiting > 0) {
                // Departed, but its last bytes are unread: look again at a later sweep.
                SetEvent(client->deleteEvent.Get());
                return SweepVerdict::Keep;
            }
            return SweepVerdict::Remove;
        }
        // A client that ended without signalling (it crashed) leaves a broken, empty pipe.
        if (!peeked && peekError == ERROR_BROKEN_PIPE)
            return SweepVerdict::Remove;
        return SweepVerdict::Keep;
    });
}

HANDLE IPCToolClassNamePipe::TargetPipe(std::uint32_t code, ClientRef& keepAlive) const
{
    if (m_role == RoleClient)
        return m_clientPipe.Valid() ? m_clientPipe.Get() : nullptr;
    if (m_role != RoleServer)
        return nullptr;
    {
        TableLock lock(m_tableLock.Get());
        keepAlive = m_clients.Find(code);
    }
    return keepAlive && keepAlive->pipe ? keepAlive->pipe.Get() : nullptr;
}

bool IPCToolClassNamePipe::SendPacket(const void* data, std::uint32_t length, std::uint32_t code,
                                      std::uint32_t type)
{
    ClientRef keepAlive;
    HANDLE pipe = TargetPipe(code, keepAlive);
    if (!pipe || m_stopRequested)
        return false;
    const std::vector<unsigned char> frame = pipewire::Frame(type, data, length);
    return WriteWhole(pipe, frame.data(), static_cast<DWORD>(frame.size()), m_stopEvent.Get());
}

bool IPCToolClassNamePipe::RecvPacket(void* buffer, std::uint32_t length, std::uint32_t code)
{
    ClientRef keepAlive;
    HANDLE pipe = TargetPipe(code, keepAlive);
    if (!pipe || m_stopRequested)
        return false;
    return ReadWhole(pipe, buffer, length, m_stopEvent.Get());
}

std::uint32_t IPCToolClassNamePipe::GetPendingCode()
{
    DWORD waiting = 0;
    if (m_role == RoleClient)
        return m_clientPipe && PeekWaitingBytes(m_clientPipe.Get(), waiting) && waiting > 0 ? 1 : 0;
    if (m_role != RoleServer)
        return 0;
    TableLock lock(m_tableLock.Get());
    return m_clients.NextPending([&waiting](const ClientRef& client) {
        return PeekWaitingBytes(client->pipe.Get(), waiting) && waiting > 0;
    });
}

std::size_t IPCToolClassNamePipe::ClientCount() const
{
    TableLock lock(m_tableLock.Get());
    return m_clients.Size();
}

bool IPCToolClassNamePipe::ClientHandshake(std::uint32_t code)
{
    const std::wstring fullName = pipewire::FullPipeName(m_name);
    int gapsLeft = kInstanceGapTries;
    for (;;) {
        m_clientPipe.Reset();
        if (WaitNamedPipeW(fullName.c_str(), NMPWAIT_USE_DEFAULT_WAIT))
            m_clientPipe.Reset(CreateFileW(fullName.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
        if (!m_clientPipe) {
            const DWORD error = GetLastError();
            // Between two instances the server has none listening for a moment, and another
            // client may take the free one first: both pass, a server that is not there does not.
            const bool gap = error == ERROR_FILE_NOT_FOUND || error == ERROR_PIPE_BUSY;
            if (gap && gapsLeft-- > 0 &&
                WaitForSingleObject(m_stopEvent.Get(), kInstanceGapPauseMs) == WAIT_TIMEOUT)
                continue;
            RecordLastError(error);
            return false;
        }
        unsigned char bytes[4];
        pipewire::PutUint32(code, bytes);
        if (!WriteWhole(m_clientPipe.Get(), bytes, sizeof bytes, nullptr) ||
            !ReadWhole(m_clientPipe.Get(), bytes, sizeof bytes, nullptr)) {
            m_clientPipe.Reset();
            return false;
        }
        switch (pipewire::ReadHandshakeReply(pipewire::GetUint32(bytes))) {
        case pipewire::HandshakeOutcome::Registered: {
            const std::wstring eventName = pipewire::DeleteEventName(code, m_name);
            for (int attempt = 0; attempt < kDeleteEventTries; ++attempt) {
                m_clientDeleteEvent.Reset(OpenEventW(EVENT_ALL_ACCESS, FALSE, eventName.c_str()));
                if (m_clientDeleteEvent)
                    return true;
                Sleep(kDeleteEventRetryMs);
            }
            m_clientPipe.Reset();
            return false;
        }
        case pipewire::HandshakeOutcome::CodeTaken:
            if (WaitForSingleObject(m_stopEvent.Get(), kCodeTakenPauseMs) != WAIT_TIMEOUT) {
                m_clientPipe.Reset();
                return false;
            }
            code = pipewire::RetryCode(GetCurrentProcessId(), code);
            continue;
        case pipewire::HandshakeOutcome::Refused:
            m_clientPipe.Reset();
            return false;
        }
    }
}
