/*
 * Fetches a service's request record over a plain loopback HTTP connection and pulls the recorded
 * bodies out of the JSON text. ControlGet returns the response without its headers, RecordedBodies
 * searches that for the body fields, and Base64Decode turns each value back into bytes. A failed
 * connection gives an empty text and so an empty list.
 */
#include "RecordedBodies.h"

#include <winsock2.h>

namespace {

// Winsock must already be started in the process, or socket fails and the result is empty.
std::string ControlGet(unsigned port, const std::string& target)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return std::string();
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + target + " HTTP/1.0\r\n\r\n";
        send(s, request.data(), static_cast<int>(request.size()), 0);
        char chunk[8192];
        int got = 0;
        // The response is read until the server closes the connection, which HTTP/1.0 makes the
        // normal end of a body.
        while ((got = recv(s, chunk, sizeof chunk, 0)) > 0)
            response.append(chunk, static_cast<size_t>(got));
    }
    closesocket(s);
    const size_t split = response.find("\r\n\r\n");
    return split == std::string::npos ? std::string() : response.substr(split + 4);
}

std::string Base64Decode(const std::string& text)
{
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t value = kAlphabet.find(c);
        if (value == std::string::npos)
            continue; // padding
        // Six bits come in per character and a byte leaves once eight are there. For "TW" the
        // values 19 and 22 make 12 bits; the upper eight are 0x4D, "M", and four wait for the next
        // character. Bits already used drop off the top of the unsigned value.
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

} // namespace

std::vector<std::string> RecordedBodies(const DevServer& server, const char* service)
{
    const std::string json =
        ControlGet(server.Port("control"), "/requests?service=" + std::string(service));
    std::vector<std::string> bodies;
    const std::string key = "\"body_base64\": \"";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
        at += key.size();
        // The base64 alphabet has no quote, so the next one ends the value.
        const size_t end = json.find('"', at);
        if (end == std::string::npos)
            break;
        bodies.push_back(Base64Decode(json.substr(at, end - at)));
    }
    return bodies;
}
