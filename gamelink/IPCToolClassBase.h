#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Base of the game link's message channels. The bodies here are the answers of a channel that does
// nothing; IPCToolClassNamePipe gives the real ones.
class IPCToolClassBase {
  public:
    virtual ~IPCToolClassBase() = default;

    virtual bool Create(const std::wstring& name, std::uint32_t code) { return true; }
    virtual bool SendPacket(const void* data, std::uint32_t length, std::uint32_t code,
                            std::uint32_t type)
    {
        return true;
    }
    virtual bool RecvPacket(void* buffer, std::uint32_t length, std::uint32_t code) { return true; }
    virtual std::uint32_t GetPendingCode() { return 0; }

    // The operating system's error code of the last failure to create, connect or open a pipe.
    int LastError() const { return m_lastError.load(); }

  protected:
    void RecordLastError(unsigned long code) { m_lastError = static_cast<int>(code); }

  private:
    // Written by the server thread and by callers alike.
    std::atomic<int> m_lastError{0};
};
