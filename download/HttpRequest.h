#pragma once

// One HTTP GET over WinHTTP with the fixed settings both programs use: user agent
// "TavrinDownload", the system's default proxy, time-outs of 30 s to connect and 10 s to send and
// receive, extra request headers as given. `http://` URLs go out in clear text; `https://` URLs
// use TLS with the certificate checked by the system.

#include "Handles.h"

#include <cstdint>
#include <string>

// Request codes of CHttpRequest::SendGet.
enum HttpRequestCode : int {
    CHTTP_REQUEST_OK = 0,            // response received; status set
    CHTTP_REQUEST_ERROR_SESSION = 1, // the session could not be opened
    CHTTP_REQUEST_ERROR_URL = 2,     // the URL could not be split (or an escaped part exceeds 259)
    CHTTP_REQUEST_ERROR_CONNECT = 3, // no connection handle for host and port
    CHTTP_REQUEST_ERROR_OPEN = 4,    // the request handle could not be opened
    CHTTP_REQUEST_ERROR_SEND = 5,    // resolving, connecting or sending failed or timed out
    CHTTP_REQUEST_ERROR_RECEIVE = 6, // no response headers arrived
    CHTTP_REQUEST_ERROR_STATUS = 7,  // the status code could not be read
};

// Lives for one transfer: construct, SendGet, Read until the body ends, Close. Belongs to one
// caller (thread) at a time.
class CHttpRequest {
  public:
    CHttpRequest();
    virtual ~CHttpRequest();

    CHttpRequest(const CHttpRequest&) = delete;
    CHttpRequest& operator=(const CHttpRequest&) = delete;

    // Sends one GET with `headers` (CR LF separated lines; may be empty) and waits for the
    // response headers. On CHTTP_REQUEST_OK `status` holds the HTTP status. The URL may hold
    // any characters: it goes out as EscapeUrl (UrlEscape.h) escapes it.
    int SendGet(const std::wstring& url, int& status, const std::wstring& headers);

    // The response's Content-Length; 0 when it is absent or not a number.
    std::uint64_t GetContentLength() const;

    // One read of the response body. `count` is 0 before the read; success with `count` 0 means
    // the body has ended.
    bool Read(void* buffer, std::uint32_t capacity, std::uint32_t& count);

    // Forgets the last URL and closes the request and the connection.
    void Reset();
    // Reset, then closes the session.
    void Close();

    static constexpr std::size_t kUrlPartSize = 260; // each URL part holds at most 259 units

  private:
    wchar_t m_host[kUrlPartSize] = {};
    wchar_t m_path[kUrlPartSize] = {};
    wchar_t m_extra[kUrlPartSize] = {};
    std::uint32_t m_port = 0;
    WinHttpHandle m_session;
    WinHttpHandle m_connection;
    WinHttpHandle m_request;
};
