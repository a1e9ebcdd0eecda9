#pragma once

// Short TCP exchanges over Windows Sockets with bounded waits: the latency probe and the clock
// synchronisation's Daytime query.

#include "Handles.h"

#include <atomic>
#include <string>

// Windows Sockets 2.2 for the life of the object (the library counts its users).
class WinsockSession {
  public:
    WinsockSession();
    ~WinsockSession();
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;

    bool Started() const { return m_started; }

  private:
    bool m_started = false;
};

struct TcpConnection {
    Socket socket;                  // non-blocking; invalid when the connection failed
    double connectMilliseconds = 0; // from the connect call until the handshake completed
};

// Connects to `host` (a name or a numeric address) on `port` within `timeoutMs`; gives up early
// once `stopping` (when given) turns true. Needs a WinsockSession on the calling thread's process.
TcpConnection ConnectTcp(const std::wstring& host, unsigned short port, unsigned timeoutMs,
                         const std::atomic<bool>* stopping = nullptr);

// Receives once into `buffer`, waiting at most `timeoutMs`: the byte count, 0 when the peer
// closed or nothing came in time, -1 on an error.
int ReceiveOnce(const Socket& socket, char* buffer, int size, unsigned timeoutMs);
