#pragma once

#include "ClientTable.h"
#include "Handles.h"
#include "IPCToolClassBase.h"
#include "WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A message channel over the named pipe \\.\pipe\<name>. As the server (the companion) it accepts
// up to 24 clients, each registered under a 32-bit client code, and addresses every send and
// receive by that code; as a client (the game side) it registers itself and talks to the server.
// The handshake and the frames are described in PipeWire.h.
class IPCToolClassNamePipe : public IPCToolClassBase {
  public:
    enum Role : int { RoleNone = 0, RoleServer = 1, RoleClient = 2 };
    // Seconds from any fixed point; paces the sweep of departed clients.
    using SecondsClock = std::function<std::int64_t()>;

    // A role outside 0..2 becomes RoleNone. Without a clock the system's tick count serves.
    explicit IPCToolClassNamePipe(int role = RoleServer, SecondsClock clock = nullptr);
    ~IPCToolClassNamePipe() override;
    IPCToolClassNamePipe(const IPCToolClassNamePipe&) = delete;
    IPCToolClassNamePipe& operator=(const IPCToolClassNamePipe&) = delete;

    // Server: starts accepting clients and returns at once (`code` is not used). Client: performs
    // the handshake with `code` and returns its outcome.
    bool Create(const std::wstring& name, std::uint32_t code) override;
    // Type 0 writes the payload alone; any other type writes a 4-byte type, then the payload.
    bool SendPacket(const void* data, std::uint32_t length, std::uint32_t code,
                    std::uint32_t type) override;
    // Reads exactly `length` bytes; false when they did not all arrive.
    bool RecvPacket(void* buffer, std::uint32_t length, std::uint32_t code) override;
    // Server: the code of a client with bytes waiting, or 0. Client: 1 when bytes wait, else 0.
    std::uint32_t GetPendingCode() override;

    // Ends every wait of the channel at once: the server thread stops accepting and ends, reads
    // and writes in progress give up, later ones fail. Destruction does this first.
    void Shutdown();

    int Role() const { return m_role; }
    // Registered clients (server role).
    std::size_t ClientCount() const;

  private:
    struct ClientPipe {
        UniqueHandle pipe;
        UniqueHandle deleteEvent;
    };
    // Shared so that a send or receive in progress keeps its handles open while the server thread
    // removes the entry.
    using ClientRef = std::shared_ptr<ClientPipe>;
    struct SecurityDescriptorFree {
        void operator()(void* descriptor) const;
    };

    bool StartServer();
    bool ClientHandshake(std::uint32_t code);
    void ServeClients(std::wstring fullName);
    void AcceptClient(UniqueHandle instance);
    bool Sweep();
    HANDLE TargetPipe(std::uint32_t code, ClientRef& keepAlive) const;
    SECURITY_ATTRIBUTES OwnerOnlyAttributes() const;

    // Holds the table lock for one scope.
    class TableLock {
      public:
        explicit TableLock(HANDLE mutex);
        ~TableLock();
        TableLock(const TableLock&) = delete;
        TableLock& operator=(const TableLock&) = delete;

      private:
        HANDLE m_mutex;
        bool m_held;
    };

    std::wstring m_name;
    // An unnamed kernel mutex: it exists as one handle from the start, so the process's handle
    // count does not drift with lock contention. Guards m_clients and its cursor.
    UniqueHandle m_tableLock;
    int m_role;
    ClientTable<ClientRef> m_clients;
    UniqueHandle m_clientPipe;
    UniqueHandle m_clientDeleteEvent;
    // Runs ServeClients. It ends on the channel's own shutdown below rather than on its stop
    // signal, since the shutdown also ends transfers of callers on other threads.
    WorkerThread m_serverThread;
    std::atomic<bool> m_stopRequested{false};
    UniqueHandle m_stopEvent; // manual reset; signalled together with m_stopRequested
    SecondsClock m_clock;
    // The pipe instances and delete events admit the current user, administrators and the system.
    std::unique_ptr<void, SecurityDescriptorFree> m_security;
};
