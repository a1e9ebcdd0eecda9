#pragma once

// The server side of the named-pipe channel for tests, and finding a name for it.

#include "IPCToolClassNamePipe.h"
#include "Waiting.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

// A pipe name no other test program uses at the same time.
std::wstring UniquePipeName();

// True once the server named `pipeName` has an instance waiting for a client.
bool PipeListening(const std::wstring& pipeName, DWORD timeoutMs = 5000);

// A pipe server whose sweep clock the test moves by hand; constructed once it listens.
struct ServerWithClock {
    std::atomic<std::int64_t> seconds{100000};
    std::unique_ptr<IPCToolClassNamePipe> pipe;

    explicit ServerWithClock(const std::wstring& name);
    bool listening = false;
    // Moves the clock past the sweep interval and waits until the table holds `clients`.
    bool SweepUntil(std::size_t clients, DWORD timeoutMs = 5000);
};
