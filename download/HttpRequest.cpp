#include "HttpRequest.h"

#include "UrlEscape.h"

#include <cwchar>

CHttpRequest::CHttpRequest()
    : m_session(WinHttpOpen(L"TavrinDownload", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                            WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0))
{
    if (!m_session)
        return;
    WinHttpSetTimeouts(m_session.Get(), 0, 30000, 10000, 10000);
    // The receive time-out also bounds the wait for the response headers; Wine applies only
    // this separate setting there and would otherwise wait for ever.
    DWORD responseTimeout = 10000;
    WinHttpSetOption(m_session.Get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                     sizeof responseTimeout);
}

CHttpRequest::~CHttpRequest()
{
    Close();
}

int CHttpRequest::SendGet(const std::wstring& url, int& status, const std::wstring& headers)
{
    Reset();
    if (!m_session)
        return CHTTP_REQUEST_ERROR_SESSION;

    // The URL is escaped here, once: names outside ASCII go as UTF-8, which WinHTTP's own
    // escaping cannot do (Wine refuses such a URL), and escapes already in the URL stay as they
    // are, which WinHTTP's escaping would escape again. WinHTTP is told to escape nothing more.
    // The fixed buffers bound each escaped part: a longer host, path or query fails the split.
    const std::wstring escaped = EscapeUrl(url);
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = m_host;
    parts.dwHostNameLength = kUrlPartSize;
    parts.lpszUrlPath = m_path;
    parts.dwUrlPathLength = kUrlPartSize;
    parts.lpszExtraInfo = m_extra;
    parts.dwExtraInfoLength = kUrlPartSize;
    if (!WinHttpCrackUrl(escaped.c_str(), 0, 0, &parts)) {
        Reset();
        return CHTTP_REQUEST_ERROR_URL;
    }
    m_port = parts.nPort;
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    m_connection = WinHttpHandle(
        WinHttpConnect(m_session.Get(), m_host, static_cast<INTERNET_PORT>(m_port), 0));
    if (!m_connection)
        return CHTTP_REQUEST_ERROR_CONNECT;

    const std::wstring object = std::wstring(m_path) + m_extra;
    const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                        (secure ? WINHTTP_FLAG_SECURE : 0);
    m_request =
        WinHttpHandle(WinHttpOpenRequest(m_connection.Get(), L"GET", object.c_str(), nullptr,
                                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!m_request)
        return CHTTP_REQUEST_ERROR_OPEN;

    const BOOL sent =
        headers.empty()
            ? WinHttpSendRequest(m_request.Get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                 WINHTTP_NO_REQUEST_DATA, 0, 0, 0)
            : WinHttpSendRequest(m_request.Get(), headers.c_str(), static_cast<DWORD>(-1),
                                 WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
    if (!sent)
        return CHTTP_REQUEST_ERROR_SEND;
    if (!WinHttpReceiveResponse(m_request.Get(), nullptr))
        return CHTTP_REQUEST_ERROR_RECEIVE;

    wchar_t text[256] = {}; // 512 bytes
    DWORD size = sizeof text;
    if (!WinHttpQueryHeaders(m_request.Get(), WINHTTP_QUERY_STATUS_CODE,
                             WINHTTP_HEADER_NAME_BY_INDEX, text, &size, WINHTTP_NO_HEADER_INDEX))
        return CHTTP_REQUEST_ERROR_STATUS;
    status = static_cast<int>(wcstol(text, nullptr, 10));
    return CHTTP_REQUEST_OK;
}

std::uint64_t CHttpRequest::GetContentLength() const
{
    if (!m_request)
        return 0;
    wchar_t text[64] = {};
    DWORD size = sizeof text;
    if (!WinHttpQueryHeaders(m_request.Get(), WINHTTP_QUERY_CONTENT_LENGTH,
                             WINHTTP_HEADER_NAME_BY_INDEX, text, &size, WINHTTP_NO_HEADER_INDEX))
        return 0;
    std::uint64_t length = 0;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c < L'0' || *c > L'9' || length > (UINT64_MAX - 9) / 10)
            return 0;
        length = length * 10 + static_cast<std::uint64_t>(*c - L'0');
    }
    return length;
}

bool CHttpRequest::Read(void* buffer, std::uint32_t capacity, std::uint32_t& count)
{
    count = 0;
    if (!m_request)
        return false;
    DWORD got = 0;
    if (!WinHttpReadData(m_request.Get(), buffer, capacity, &got))
        return false;
    count = got;
    return true;
}

void CHttpRequest::Reset()
{
    m_host[0] = m_path[0] = m_extra[0] = L'\0';
    m_request.Reset();
    m_connection.Reset();
}

void CHttpRequest::Close()
{
    Reset();
    m_session.Reset();
}
