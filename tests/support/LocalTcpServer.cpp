/*
 * Provides loopback TCP endpoints that misbehave in controlled ways: answering late, holding
 * connections, refusing them or leaving handshakes unanswered. ListenOnLoopback opens the listener
 * for each of them. The two server classes run their loops on a thread that polls m_stopping, and
 * their destructors set that flag and join the thread before closing any socket it uses.
 */
#include "LocalTcpServer.h"

#include <ws2tcpip.h>

#include <chrono>

namespace {

struct WinsockForTests {
    WinsockForTests()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

// Returns a listening socket that the caller must close, or INVALID_SOCKET with `port` set to 0.
SOCKET ListenOnLoopback(int backlog, unsigned short& port)
{
    static WinsockForTests winsock; // lives until the test program ends
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays zero, so the system picks a free one; getsockname then reads which.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (listener == INVALID_SOCKET ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, backlog) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener != INVALID_SOCKET)
            closesocket(listener);
        port = 0;
        return INVALID_SOCKET;
    }
    port = ntohs(address.sin_port);
    return listener;
}

} // namespace

LocalTcpServer::LocalTcpServer(Behaviour behaviour) : m_behaviour(std::move(behaviour))
{
    m_listener = ListenOnLoopback(SOMAXCONN, m_port);
    if (m_listener != INVALID_SOCKET)
        m_thread = std::thread([this] { Serve(); });
}

LocalTcpServer::~LocalTcpServer()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    // Serve adds to this list without a lock, so it may be read only after the join.
    for (SOCKET held : m_held)
        closesocket(held);
    if (m_listener != INVALID_SOCKET)
        closesocket(m_listener);
}

void LocalTcpServer::Serve()
{
    while (!m_stopping) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_listener, &readable);
        // Waits at most 20 ms, so a stop request is noticed soon even when nobody connects.
        timeval slice = {0, 20000};
        if (select(0, &readable, nullptr, nullptr, &slice) <= 0)
            continue;
        SOCKET client = accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        ++m_accepted;
        if (m_behaviour.hold) {
            // A held connection stays open and silent until the destructor closes it.
            m_held.push_back(client);
            continue;
        }
        const auto sendAt =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_behaviour.replyDelayMs);
        // Waits in 5 ms steps so that a long reply delay cannot hold up the destructor. Clients
        // are served one at a time, so a second one waits through the first one's delay.
        while (!m_stopping && std::chrono::steady_clock::now() < sendAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The reply goes out without reading the request; an empty reply means the client sees the
        // connection close without data.
        if (!m_behaviour.reply.empty())
            send(client, m_behaviour.reply.data(), static_cast<int>(m_behaviour.reply.size()), 0);
        shutdown(client, SD_SEND);
        closesocket(client);
    }
}

// Takes a port the system just handed out and closes its listener, so that a connection attempt
// finds nobody listening. Gives 0 on failure.
unsigned short ClosedLocalPort()
{
    unsigned short port = 0;
    SOCKET listener = ListenOnLoopback(1, port);
    if (listener != INVALID_SOCKET)
        closesocket(listener);
    return port;
}

UnansweringTcpServer::UnansweringTcpServer(unsigned drainAfterMs)
{
    m_listener = ListenOnLoopback(0, m_port);
    if (m_listener == INVALID_SOCKET)
        return;
    // Fill the accept queue: once it is full the system drops further handshakes unanswered.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    for (int i = 0; i < 4; ++i) {
        SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long nonBlocking = 1;
        // A blocking connect would stall the constructor as soon as the queue is full.
        ioctlsocket(filler, FIONBIO, &nonBlocking);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        m_fillers.push_back(filler);
    }
    // Gives the fillers' handshakes time to settle before a test connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (drainAfterMs > 0)
        m_drainer = std::thread([this, drainAfterMs] { Drain(drainAfterMs); });
}

// After the delay, accepts and closes whatever is queued. That frees places, so handshakes that
// went unanswered can succeed when the client's system repeats them.
void UnansweringTcpServer::Drain(unsigned afterMs)
{
    const auto drainAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs);
    while (!m_stopping && std::chrono::steady_clock::now() < drainAt)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    u_long nonBlocking = 1;
    // With a blocking accept the loop could not see m_stopping while the queue is empty, and the
    // destructor's join would hang.
    ioctlsocket(m_listener, FIONBIO, &nonBlocking);
    while (!m_stopping) {
        SOCKET accepted = accept(m_listener, nullptr, nullptr);
        if (accepted != INVALID_SOCKET)
            closesocket(accepted);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

UnansweringTcpServer::~UnansweringTcpServer()
{
    m_stopping = true;
    if (m_drainer.joinable())
        m_drainer.join();
    for (SOCKET filler : m_fillers)
        closesocket(filler);
    if (m_listener != INVALID_SOCKET)
        closesocket(m_listener);
}
