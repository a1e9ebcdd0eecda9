#include "PipeTransfer.h"

#include "Handles.h"

namespace {

bool TransferWhole(HANDLE pipe, unsigned char* buffer, DWORD length, bool write, HANDLE stop)
{
    if (length == 0)
        return true;
    UniqueHandle done(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!done)
        return false;
    DWORD moved = 0;
    while (moved < length) {
        OVERLAPPED operation = {};
        operation.hEvent = done.Get();
        const BOOL started =
            write ? WriteFile(pipe, buffer + moved, length - moved, nullptr, &operation)
                  : ReadFile(pipe, buffer + moved, length - moved, nullptr, &operation);
        if (!started) {
            if (GetLastError() != ERROR_IO_PENDING)
                return false;
            HANDLE waits[2] = {done.Get(), stop};
            const DWORD woke = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, INFINITE);
            if (woke != WAIT_OBJECT_0) {
                // Stopped or the wait failed: the buffer must not stay in the kernel's hands.
                DWORD ignored = 0;
                CancelIoEx(pipe, &operation);
                GetOverlappedResult(pipe, &operation, &ignored, TRUE);
                return false;
            }
        }
        DWORD count = 0;
        if (!GetOverlappedResult(pipe, &operation, &count, FALSE))
            return false;
        if (count == 0) // a byte pipe moves at least one byte or reports the peer gone
            return false;
        moved += count;
    }
    return true;
}

} // namespace

bool ReadWhole(HANDLE pipe, void* buffer, DWORD length, HANDLE stop)
{
    return TransferWhole(pipe, static_cast<unsigned char*>(buffer), length, false, stop);
}

bool WriteWhole(HANDLE pipe, const void* buffer, DWORD length, HANDLE stop)
{
    // WriteFile only reads from the buffer; the cast serves the shared loop.
    return TransferWhole(pipe, static_cast<unsigned char*>(const_cast<void*>(buffer)), length, true,
                         stop);
}

bool PeekWaitingBytes(HANDLE pipe, DWORD& waiting)
{
    waiting = 0;
    return PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) != FALSE;
}
