/*
 * Opens TCP connections on non-blocking sockets and waits for them with select. ConnectTcp
 * resolves the host, starts the connect and polls in short slices until the socket is writable,
 * fails, is told to stop or runs out of time. The result receives its socket only at the very end,
 * so every earlier return hands back an unconnected one. ReceiveOnce then waits on such a socket
 * for a single read.
 */
#include "TcpConnect.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>

namespace {

// Waits are cut into slices so that a stop request is seen quickly.
constexpr unsigned kSliceMs = 50;

// select wants whole seconds and the rest in microseconds: 1250 ms becomes 1 s and 250000 µs.
timeval Timeval(unsigned milliseconds)
{
    timeval value;
    value.tv_sec = static_cast<long>(milliseconds / 1000);
    value.tv_usec = static_cast<long>(milliseconds % 1000 * 1000);
    return value;
}

} // namespace

WinsockSession::WinsockSession()
{
    WSADATA data;
    m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession()
{
    // Cleanup is counted against successful startups, so a failed one must not be matched by a
    // call here.
    if (m_started)
        WSACleanup();
}

TcpConnection ConnectTcp(const std::wstring& host, unsigned short port, unsigned timeoutMs,
                         const std::atomic<bool>* stopping)
{
    TcpConnection connection;
    ADDRINFOW hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* found = nullptr;
    if (GetAddrInfoW(host.c_str(), std::to_wstring(port).c_str(), &hints, &found) != 0 || !found)
        return connection;
    Socket socket(::socket(found->ai_family, found->ai_socktype, found->ai_protocol));
    // Copied because the address list is freed before connect uses the address; sockaddr_storage
    // is large enough for IPv4 and IPv6.
    const sockaddr_storage address = [&] {
        sockaddr_storage copy = {};
        memcpy(&copy, found->ai_addr, found->ai_addrlen);
        return copy;
    }();
    const int addressLength = static_cast<int>(found->ai_addrlen);
    FreeAddrInfoW(found);
    u_long nonBlocking = 1;
    // Must come before connect, which would otherwise block until the handshake ends and ignore
    // the stop flag.
    if (!socket.Valid() || ioctlsocket(socket.Get(), FIONBIO, &nonBlocking) != 0)
        return connection;

    const auto start = std::chrono::steady_clock::now();
    // WSAEWOULDBLOCK is the normal answer here: the handshake has begun and goes on in the
    // background.
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), addressLength) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK)
        return connection;

    // The last slice is shortened to what is left: 120 ms is waited as 50, 50 and 20.
    for (unsigned waited = 0; waited < timeoutMs; waited += kSliceMs) {
        if (stopping && *stopping)
            return connection;
        // select overwrites the sets with its result, so they are filled anew for each slice.
        // Windows reports a failed connect in the third set, not in the writable one.
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket.Get(), &writable);
        FD_SET(socket.Get(), &failed);
        timeval slice = Timeval(std::min(kSliceMs, timeoutMs - waited));
        const int ready = select(0, nullptr, &writable, &failed, &slice);
        if (ready < 0 || FD_ISSET(socket.Get(), &failed))
            return connection; // refused or unreachable
        if (ready > 0 && FD_ISSET(socket.Get(), &writable)) {
            // A pending error on the socket still counts as a failed connect, even when it is
            // reported writable.
            int error = 0;
            int length = sizeof error;
            if (getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                           &length) != 0 ||
                error != 0)
                return connection;
            connection.connectMilliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            connection.socket = std::move(socket);
            return connection;
        }
    }
    return connection;
}

int ReceiveOnce(const Socket& socket, char* buffer, int size, unsigned timeoutMs)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket.Get(), &readable);
    timeval wait = Timeval(timeoutMs);
    const int ready = select(0, &readable, nullptr, nullptr, &wait);
    // select's own results already fit: 0 for a timeout, -1 for an error.
    if (ready <= 0)
        return ready;
    const int received = recv(socket.Get(), buffer, size, 0);
    return received < 0 ? -1 : received;
}
