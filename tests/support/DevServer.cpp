/*
 * Starts a Python server on the Linux side from a program running under Wine and steers it over
 * loopback connections. The constructor launches it, waits for its state file, reads the ports
 * from that and opens the lease connection, which stays open as long as the server is wanted.
 * SetFault, Reset and Requests each go through Control, which makes one HTTP exchange with the
 * control port. Stop closes the lease and waits for the state file to disappear. Errors in the
 * constructor do not throw; they are left as text in `m_error`.
 */
#include "DevServer.h"

#include "Files.h"

#include <windows.h>
#include <ws2tcpip.h>

#include <cctype>
#include <cstdlib>

#ifndef ORVANE_DEVSERVER_SCRIPT
#error "ORVANE_DEVSERVER_SCRIPT must name devserver.py (a Unix path)"
#endif

namespace {

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end()); // the paths and numbers here are ASCII
}

std::string Lower(std::string text)
{
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // have.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The number after the first "port" member that follows `"name"` in the state document.
unsigned PortOf(const std::string& state, const std::string& name)
{
    // The quotes belong to the search, so "files" does not match "files_tls".
    size_t at = state.find("\"" + name + "\"");
    if (at == std::string::npos)
        return 0;
    at = state.find("\"port\"", at);
    if (at == std::string::npos)
        return 0;
    at = state.find(':', at);
    if (at == std::string::npos)
        return 0;
    // strtoul skips blanks and stops at the first character that is no digit: `"files": {"port":
    // 8080}` gives 8080. 0 means "not found" throughout this class.
    return static_cast<unsigned>(strtoul(state.c_str() + at + 1, nullptr, 10));
}

std::string JsonString(const std::string& text)
{
    // Escapes quotes and backslashes only, so the text must hold no control characters such as
    // line ends.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The caller owns the socket and must close it; INVALID_SOCKET covers both a failed creation and a
// refused connection.
SOCKET ConnectLoopback(unsigned port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return s;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

} // namespace

std::string UnixPath(const std::wstring& windowsPath)
{
    using Convert = char*(CDECL*)(const wchar_t*);
    // Looked up at run time because only Wine's kernel32.dll exports it; linked directly, the
    // program would not load on Windows. There the result is an empty path.
    auto convert = reinterpret_cast<Convert>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!convert)
        return std::string();
    char* converted = convert(windowsPath.c_str());
    if (!converted)
        return std::string();
    std::string path = converted;
    // Wine allocates the text on the process heap, so it is copied first and then released there,
    // not with free or delete.
    HeapFree(GetProcessHeap(), 0, converted);
    return path;
}

std::wstring FromUnixPath(const std::string& unixPath)
{
    std::wstring path = L"Z:" + Widen(unixPath);
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

bool StartHostProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    // The program's path goes in without quotes and must hold no spaces; arguments are quoted, but
    // quotes inside them are not escaped.
    std::wstring command = FromUnixPath(program);
    for (const std::string& argument : arguments)
        command += L" \"" + std::wstring(argument.begin(), argument.end()) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, hence the modifiable buffer. Success means
    // only that the program was launched, not how it ended.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);
    return true;
}

// Header names are compared without regard to case and the first match wins. A missing header and
// an empty one both give an empty string; HasHeader tells them apart.
std::string RecordedRequest::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (Lower(key) == Lower(name))
            return value;
    return std::string();
}

bool RecordedRequest::HasHeader(const std::string& name) const
{
    for (const auto& header : headers)
        if (Lower(header.first) == Lower(name))
            return true;
    return false;
}

DevServer::DevServer(const std::wstring& servedRoot, std::initializer_list<const char*> services)
    : m_statePath(m_stateFolder / L"state.json")
{
    WSADATA data;
    // Winsock must be up before the first socket; the result is kept so that the destructor calls
    // WSACleanup only after a successful start.
    m_winsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    const std::string root = UnixPath(servedRoot);
    const std::string state = UnixPath(m_statePath);
    if (!m_winsock || root.empty() || state.empty()) {
        m_error = "not running under Wine, or the folders have no Unix path";
        return;
    }

    // Debian's interpreter, isolated from the environment and writing no byte code.
    std::wstring command = FromUnixPath(ORVANE_PYTHON) + L" -I -B \"" +
                           Widen(ORVANE_DEVSERVER_SCRIPT) + L"\" --state \"" + Widen(state) +
                           L"\" --root \"" + Widen(root) +
                           L"\" --lease --lease-wait 30 --max-lifetime 3600";
    // A single service with "_tls" in its name is enough to need the certificate options.
    bool tls = false;
    for (const char* service : services) {
        command += L" --service " + Widen(service);
        tls = tls || std::string(service).find("_tls") != std::string::npos;
    }
    if (tls)
        command += L" --tls-cert \"" + Widen(ORVANE_DEVSERVER_TLS_DIR) +
                   L"/localhost.pem\" --tls-key \"" + Widen(ORVANE_DEVSERVER_TLS_DIR) +
                   L"/localhost.key\"";

    // A Linux program started from Wine gets no process handle: the state file tells when it is
    // up, the lease connection when it is gone.
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        m_error = "could not start " + std::string(ORVANE_PYTHON);
        return;
    }
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);

    // Waits up to about 20 seconds in steps of 10 ms. A timeout is not reported here but shows
    // below as a missing lease port.
    for (int waited = 0; waited < 20000 && !FileExists(m_statePath); waited += 10)
        Sleep(10);
    m_state = ReadFileBytes(m_statePath);
    const unsigned leasePort = PortOf(m_state, "lease");
    if (leasePort == 0) {
        m_error =
            "the stand-in did not start (TLS services need the devserver_tls fixture): " + m_state;
        return;
    }
    // Nothing is ever sent over this connection; that it stays open is the whole message.
    m_lease = ConnectLoopback(leasePort);
    if (m_lease == INVALID_SOCKET)
        m_error = "no lease connection";
}

DevServer::~DevServer()
{
    // Comes before WSACleanup, since closing the lease still needs Winsock.
    Stop();
    if (m_winsock)
        WSACleanup();
}

void DevServer::Stop()
{
    // Makes a second call harmless, so a test may stop the server early and the destructor can
    // still call this.
    if (m_lease == INVALID_SOCKET)
        return;
    closesocket(m_lease);
    m_lease = INVALID_SOCKET;
    // The state file goes once every service is closed.
    for (int waited = 0; waited < 10000 && FileExists(m_statePath); waited += 10)
        Sleep(10);
}

unsigned DevServer::Port(const char* service) const
{
    // The ports come from the state read once at the start; a service that was not asked for gives
    // 0.
    return PortOf(m_state, service);
}

std::wstring DevServer::Url(const char* service) const
{
    const bool tls = std::string(service).find("_tls") != std::string::npos;
    return (tls ? L"https://localhost:" : L"http://127.0.0.1:") + std::to_wstring(Port(service));
}

bool DevServer::SetFault(const std::string& path, const std::string& rule, const char* service)
{
    // `rule` goes in as it is, so it must be JSON members without braces: `"x": 1` yields
    // {"service": "files", "path": "/a", "x": 1}.
    std::string body = "{\"service\": " + JsonString(service) + ", \"path\": " + JsonString(path);
    if (!rule.empty())
        body += ", " + rule;
    body += "}";
    std::string answer;
    return Control("POST", "/fault", body, answer);
}

bool DevServer::Reset()
{
    std::string answer;
    return Control("POST", "/reset", std::string(), answer);
}

std::vector<RecordedRequest> DevServer::Requests(const char* service) const
{
    std::vector<RecordedRequest> requests;
    std::string text;
    // A failed exchange gives an empty list, the same as a server that recorded nothing.
    if (!Control("GET", "/requests.txt?service=" + std::string(service), std::string(), text))
        return requests;
    // Blocks of "service method target", then "Name: value" lines, then a blank line.
    size_t at = 0;
    // Points into the vector, which may move its elements when it grows. That is fine because it
    // grows only while this is null and the pointer is then taken anew.
    RecordedRequest* current = nullptr;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            current = nullptr;
        } else if (!current) {
            requests.emplace_back();
            current = &requests.back();
            // For "files GET /a.txt" the blanks are at 5 and 9, so the method is the 3 characters
            // from 6 and the target starts at 10.
            const size_t first = line.find(' ');
            const size_t second = line.find(' ', first + 1);
            current->service = line.substr(0, first);
            current->method = line.substr(first + 1, second - first - 1);
            current->target = line.substr(second + 1);
        } else {
            // Splits at the first ": ", so a value that contains another one stays whole.
            const size_t colon = line.find(": ");
            current->headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        }
    }
    return requests;
}

bool DevServer::Control(const std::string& method, const std::string& target,
                        const std::string& body, std::string& answer) const
{
    // Cleared first, so a failed call never leaves an earlier answer behind.
    answer.clear();
    SOCKET s = ConnectLoopback(PortOf(m_state, "control"));
    if (s == INVALID_SOCKET)
        return false;
    // HTTP/1.0 without keep-alive makes the server close the connection after its answer, which is
    // how the reading loop below finds the end.
    const std::string request = method + " " + target +
                                " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + body;
    bool ok = send(s, request.data(), static_cast<int>(request.size()), 0) ==
              static_cast<int>(request.size());
    std::string response;
    char chunk[8192];
    int got = 0;
    while (ok && (got = recv(s, chunk, sizeof chunk, 0)) > 0)
        response.append(chunk, static_cast<size_t>(got));
    closesocket(s);
    const size_t split = response.find("\r\n\r\n");
    if (!ok || split == std::string::npos)
        return false;
    // Filled in for other status codes too, so a caller can read the server's text although the
    // result is false.
    answer = response.substr(split + 4);
    return response.compare(0, 13, "HTTP/1.0 200 ") == 0 ||
           response.compare(0, 13, "HTTP/1.1 200 ") == 0;
}
