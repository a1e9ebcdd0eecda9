/*
 * Plays the client end of the named pipe one step at a time, so that a test can stop between any
 * two steps. Connect opens the pipe for overlapped I/O, which is what lets Write and Read give up
 * after a time limit instead of blocking. Register chains Connect, WriteCode and ReadCode and may
 * open the delete event, which Depart later signals and Vanish merely closes.
 */
#include "PipeTestClient.h"

#include "PipeWire.h"

bool PipeTestClient::Connect(const std::wstring& pipeName, DWORD timeoutMs)
{
    const std::wstring fullName = pipewire::FullPipeName(pipeName);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // The body runs before the time check, so even a zero timeout makes one attempt.
    do {
        m_pipe.Reset(CreateFileW(fullName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (m_pipe)
            return true;
        if (GetLastError() == ERROR_PIPE_BUSY)
            WaitNamedPipeW(fullName.c_str(), 100);
        else
            Sleep(20); // the server has not created its instance yet
    } while (GetTickCount64() < deadline);
    return false;
}

std::optional<std::uint32_t> PipeTestClient::Register(const std::wstring& pipeName,
                                                      std::uint32_t code)
{
    if (!Connect(pipeName) || !WriteCode(code))
        return std::nullopt;
    std::optional<std::uint32_t> reply = ReadCode();
    // After a reply of 0 or 1 no event is opened, and Depart then only closes the pipe. Failing to
    // open the event does not change the returned reply.
    if (reply && *reply >= 2)
        m_deleteEvent.Reset(
            OpenEventW(EVENT_ALL_ACCESS, FALSE, pipewire::DeleteEventName(code, pipeName).c_str()));
    return reply;
}

bool PipeTestClient::Write(const void* bytes, std::size_t length)
{
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED operation = {};
    operation.hEvent = done.Get();
    DWORD written = 0;
    if (!WriteFile(m_pipe.Get(), bytes, static_cast<DWORD>(length), nullptr, &operation) &&
        GetLastError() != ERROR_IO_PENDING)
        return false;
    if (WaitForSingleObject(done.Get(), 5000) != WAIT_OBJECT_0) {
        CancelIoEx(m_pipe.Get(), &operation);
        // The system may use `operation` and the caller's buffer until the cancelled write has
        // ended, so this waits for that before the stack frame goes away.
        GetOverlappedResult(m_pipe.Get(), &operation, &written, TRUE);
        return false;
    }
    return GetOverlappedResult(m_pipe.Get(), &operation, &written, FALSE) && written == length;
}

bool PipeTestClient::WriteCode(std::uint32_t code)
{
    unsigned char bytes[4];
    pipewire::PutUint32(code, bytes);
    return Write(bytes, sizeof bytes);
}

bool PipeTestClient::Read(void* bytes, std::size_t length, DWORD timeoutMs)
{
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    auto* target = static_cast<unsigned char*>(bytes);
    std::size_t got = 0;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // A read may deliver fewer bytes than asked for, so the loop continues behind those already
    // received: with 1 of 4 bytes in, the next read asks for 3 at offset 1. The deadline covers
    // all rounds together. ReadFile resets the event when it starts, so one event serves every
    // round.
    while (got < length) {
        OVERLAPPED operation = {};
        operation.hEvent = done.Get();
        DWORD count = 0;
        if (!ReadFile(m_pipe.Get(), target + got, static_cast<DWORD>(length - got), nullptr,
                      &operation) &&
            GetLastError() != ERROR_IO_PENDING)
            return false;
        const ULONGLONG now = GetTickCount64();
        // Past the deadline the unsigned subtraction would wrap to a huge wait, hence the explicit
        // 0.
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        if (WaitForSingleObject(done.Get(), left) != WAIT_OBJECT_0) {
            CancelIoEx(m_pipe.Get(), &operation);
            GetOverlappedResult(m_pipe.Get(), &operation, &count, TRUE);
            return false;
        }
        if (!GetOverlappedResult(m_pipe.Get(), &operation, &count, FALSE) || count == 0)
            return false;
        got += count;
    }
    return true;
}

std::optional<std::uint32_t> PipeTestClient::ReadCode(DWORD timeoutMs)
{
    unsigned char bytes[4];
    if (!Read(bytes, sizeof bytes, timeoutMs))
        return std::nullopt;
    return pipewire::GetUint32(bytes);
}

DWORD PipeTestClient::BytesWaiting() const
{
    DWORD waiting = 0;
    if (!PeekNamedPipe(m_pipe.Get(), nullptr, 0, nullptr, &waiting, nullptr))
        return 0;
    return waiting;
}

bool PipeTestClient::ServerClosed(DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    do {
        DWORD waiting = 0;
        // Peeking leaves unread bytes in the pipe for a later Read.
        if (!PeekNamedPipe(m_pipe.Get(), nullptr, 0, nullptr, &waiting, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE ||
                   GetLastError() == ERROR_PIPE_NOT_CONNECTED;
        Sleep(20);
    } while (GetTickCount64() < deadline);
    return false;
}

void PipeTestClient::Depart()
{
    if (m_deleteEvent)
        SetEvent(m_deleteEvent.Get());
    m_deleteEvent.Reset();
    m_pipe.Reset();
}

void PipeTestClient::Vanish()
{
    m_deleteEvent.Reset();
    m_pipe.Reset();
}

std::vector<unsigned char> RecordFrame(std::uint32_t kind, unsigned char seed)
{
    std::vector<unsigned char> record(pipewire::kRecordSize);
    pipewire::PutUint32(kind, record.data());
    // The sum is cut to a byte, so the pattern wraps: with seed 250, byte 5 is 255 and byte 6 is
    // 0.
    for (std::size_t i = 4; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(seed + i);
    return pipewire::Frame(pipewire::kTypeRecord, record.data(), record.size());
}
