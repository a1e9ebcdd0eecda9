#pragma once

#include "Handles.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The game-side half of the channel, driven step by step by the tests. Unlike the client role of
// IPCToolClassNamePipe it can stop anywhere: after connecting, halfway through its code or a
// record, or vanish without signalling its delete event. Every read has a time limit.
class PipeTestClient {
  public:
    PipeTestClient() = default;
    PipeTestClient(PipeTestClient&&) = default;
    PipeTestClient& operator=(PipeTestClient&&) = default;

    // Opens \\.\pipe\<pipeName>, retrying while the server has no free instance yet.
    bool Connect(const std::wstring& pipeName, DWORD timeoutMs = 5000);
    // Connect, send the code, read the 4-byte reply; on a reply of 2 or more open the delete event.
    std::optional<std::uint32_t> Register(const std::wstring& pipeName, std::uint32_t code);

    bool Write(const void* bytes, std::size_t length);
    bool Write(const std::vector<unsigned char>& bytes)
    {
        return Write(bytes.data(), bytes.size());
    }
    bool WriteCode(std::uint32_t code);
    // Exactly `length` bytes within `timeoutMs`.
    bool Read(void* bytes, std::size_t length, DWORD timeoutMs = 5000);
    std::optional<std::uint32_t> ReadCode(DWORD timeoutMs = 5000);
    // Bytes the server has written and this client has not read; 0 also when the peek fails.
    DWORD BytesWaiting() const;
    // True once the server has closed its end (a read reports the broken pipe).
    bool ServerClosed(DWORD timeoutMs = 5000);

    // Leaves as a client should: signals its delete event, then closes.
    void Depart();
    // Leaves as a crashed client does: closes without a word.
    void Vanish();

    HANDLE Pipe() const { return m_pipe.Get(); }

  private:
    UniqueHandle m_pipe;
    UniqueHandle m_deleteEvent;
};

// A frame as the peer sends it: type 2, then a 5212-byte record whose first field is `kind`, the
// rest filled from `seed`.
std::vector<unsigned char> RecordFrame(std::uint32_t kind, unsigned char seed = 0);
