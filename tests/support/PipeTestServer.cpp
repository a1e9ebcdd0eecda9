/*
 * Supplies pipe names built from the process id and a counter, and a pipe server that takes its
 * time from a number the test advances.
 */
#include "PipeTestServer.h"

#include "PipeWire.h"

std::wstring UniquePipeName()
{
    static std::atomic<unsigned> counter{0};
    return L"OrvaneTestPipe" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(counter++);
}

bool PipeListening(const std::wstring& pipeName, DWORD timeoutMs)
{
    const std::wstring fullName = pipewire::FullPipeName(pipeName);
    // WaitNamedPipeW only reports a free instance without connecting, so the probe does not use it
    // up.
    return WaitUntil([&] { return WaitNamedPipeW(fullName.c_str(), 1) != FALSE; }, timeoutMs, 10);
}

ServerWithClock::ServerWithClock(const std::wstring& name)
    : pipe(std::make_unique<IPCToolClassNamePipe>(IPCToolClassNamePipe::RoleServer,
                                                  [this] { return seconds.load(); }))
{
    // Create must succeed before it is worth waiting for the name.
    listening = pipe->Create(name, 0) && PipeListening(name);
}

bool ServerWithClock::SweepUntil(std::size_t clients, DWORD timeoutMs)
{
    seconds += 3000;
    return WaitUntil([&] { return pipe->ClientCount() == clients; }, timeoutMs);
}
