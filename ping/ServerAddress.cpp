/*
 * Splits a server list address into host and port in one pass without state: blanks are trimmed,
 * brackets or the number of colons decide where the host ends, and ParsePort checks the digits.
 * The host's own form is not checked, only that it is not empty.
 */
#include "ServerAddress.h"

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

std::optional<unsigned short> ParsePort(const std::wstring& text)
{
    // Five digits reach 99999 at most, so the sum below cannot overflow before the range test.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<unsigned short>(value);
}

} // namespace

std::optional<ServerEndpoint> ParseServerAddress(const std::wstring& address)
{
    size_t first = 0, last = address.size();
    while (first < last && IsBlank(address[first]))
        ++first;
    while (last > first && IsBlank(address[last - 1]))
        --last;
    const std::wstring text = address.substr(first, last - first);

    std::wstring host, port;
    if (!text.empty() && text[0] == L'[') {
        const size_t close = text.find(L']');
        if (close == std::wstring::npos)
            return std::nullopt;
        // For "[::1]:6200" the bracket closes at 4, so three characters from 1 give "::1" and the
        // rest is ":6200".
        host = text.substr(1, close - 1);
        const std::wstring rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != L':')
                return std::nullopt;
            port = rest.substr(1);
            if (port.empty())
                return std::nullopt;
        }
    } else {
        const size_t colon = text.find(L':');
        // Exactly one colon separates a port. "::1" has more, so it is taken whole as the host.
        if (colon != std::wstring::npos && text.find(L':', colon + 1) == std::wstring::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty())
                return std::nullopt;
        } else {
            host = text; // no port, or a bare IPv6 address
        }
    }
    if (host.empty())
        return std::nullopt;
    // Still empty only when no port separator was given: "host:" and "[::1]:" have already been
    // turned down.
    if (port.empty())
        return ServerEndpoint{host, kDefaultGamePort};
    const std::optional<unsigned short> number = ParsePort(port);
    if (!number)
        return std::nullopt;
    return ServerEndpoint{host, *number};
}
