#pragma once

#include <optional>
#include <string>

// The game's port, for list addresses that name a host only.
constexpr unsigned short kDefaultGamePort = 6112;

struct ServerEndpoint {
    std::wstring host; // name or IP address, without brackets
    unsigned short port;
};

// Host and port of a server list address: "host:port", "host", "[IPv6]:port", "[IPv6]" or a bare
// IPv6 address, with surrounding blanks ignored. Empty when there is no host or the port is not a
// number from 1 to 65535.
std::optional<ServerEndpoint> ParseServerAddress(const std::wstring& address);
