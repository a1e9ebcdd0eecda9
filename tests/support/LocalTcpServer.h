#pragma once

#include <winsock2.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// A TCP listener on 127.0.0.1 at a free port, for tests of clients that connect somewhere. Each
// accepted connection gets `reply` after `replyDelayMs`, then is closed; with `hold` set it gets
// nothing and stays open until the server stops.
class LocalTcpServer {
  public:
    struct Behaviour {
        std::string reply;
        unsigned replyDelayMs = 0;
        bool hold = false;
    };

    explicit LocalTcpServer(Behaviour behaviour);
    ~LocalTcpServer();
    LocalTcpServer(const LocalTcpServer&) = delete;
    LocalTcpServer& operator=(const LocalTcpServer&) = delete;

    unsigned short Port() const { return m_port; }
    int Accepted() const { return m_accepted; }

  private:
    void Serve();

    Behaviour m_behaviour;
    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::vector<SOCKET> m_held;
    std::thread m_thread;
};

// A loopback port on which nothing listens (it was free a moment ago).
unsigned short ClosedLocalPort();

// A listener whose queue is full, so that the system drops handshakes unanswered, like a server
// behind a silent firewall. With `drainAfterMs` it starts accepting after that long; a client
// then gets through at its next handshake retransmission.
class UnansweringTcpServer {
  public:
    explicit UnansweringTcpServer(unsigned drainAfterMs = 0);
    ~UnansweringTcpServer();
    UnansweringTcpServer(const UnansweringTcpServer&) = delete;
    UnansweringTcpServer& operator=(const UnansweringTcpServer&) = delete;

    unsigned short Port() const { return m_port; }

  private:
    void Drain(unsigned afterMs);

    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::vector<SOCKET> m_fillers;
    std::atomic<bool> m_stopping{false};
    std::thread m_drainer;
};
