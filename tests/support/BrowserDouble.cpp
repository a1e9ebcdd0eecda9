// Stands in for the default web browser in the companion's tests (the test makes it the handler
// of http addresses): records every address it is asked to open in "browser-opened.txt" beside
// itself (UTF-8, one line each), then fetches it once, as a browser would, so that the stand-in
// server records the request. Only loopback addresses are fetched.
#include <windows.h>
#include <winhttp.h>

#include <string>

namespace {

void Record(const std::wstring& url)
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path = exe;
    path = path.substr(0, path.rfind(L'\\')) + L"\\browser-opened.txt";
    const std::wstring line = url + L"\r\n";
    std::string bytes(line.size() * 4, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                     bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                     nullptr));
    // Another copy may be recording at the same moment: both append, neither is refused.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void Fetch(const std::wstring& url)
{
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    wchar_t extra[2048] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 2048;
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTP)
        return;
    const std::wstring name = host;
    if (name != L"127.0.0.1" && name != L"localhost")
        return;
    HINTERNET session =
        WinHttpOpen(L"BrowserDouble", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
    if (!session)
        return;
    HINTERNET connection = WinHttpConnect(session, host, parts.nPort, 0);
    const std::wstring target = std::wstring(path) + extra;
    HINTERNET request = connection ? WinHttpOpenRequest(connection, L"GET", target.c_str(), nullptr,
                                                        nullptr, nullptr, 0)
                                   : nullptr;
    if (request && WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0))
        WinHttpReceiveResponse(request, nullptr);
    if (request)
        WinHttpCloseHandle(request);
    if (connection)
        WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    std::wstring url = commandLine ? commandLine : L"";
    while (!url.empty() && (url.back() == L' ' || url.back() == L'"'))
        url.pop_back();
    while (!url.empty() && (url.front() == L' ' || url.front() == L'"'))
        url.erase(0, 1);
    Record(url);
    Fetch(url);
    return 0;
}
