#pragma once

// The companion's short web requests on libcurl's easy interface: a form post for the usage
// reports, a text fetch for the portal sign-in and a file fetch for the avatar picture. Large
// resumable downloads live in download/.

#include <cstddef>
#include <string>

// libcurl's process-wide set-up for as long as the owner lives (the library counts them).
class CurlLibrary {
  public:
    enum class Failure { Ignore, Report };
    // With Report, a failed set-up writes "curl_global_init() failed: ..." to the standard error
    // stream; work goes on either way.
    explicit CurlLibrary(Failure failure = Failure::Ignore);
    ~CurlLibrary();
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

  private:
    bool m_ready;
};

// The certificate authorities trusted for HTTPS: the PEM bundle shipped beside the program and the
// deployment's extra authority ("CaFile"). Certificate and host-name checks always stay on.
struct HttpTrust {
    std::wstring caBundle;
    std::wstring extraCa; // may be empty
};

// "ca-bundle.crt" in `programFolder`, and `caFile` (relative to `programFolder` unless absolute).
HttpTrust TrustBeside(const std::wstring& programFolder, const std::wstring& caFile);
// The running program's trust: its own folder and its deployment settings.
HttpTrust ProgramHttpTrust();

// Whole-transfer limit of the fetches, so that a dead server cannot block the sign-in window.
constexpr long kFetchTimeoutSeconds = 15;

// Posts `body` as a form with a 3-second limit. Returns the response's byte count with the bytes
// in `response`, or 0 (nothing sent when `url` or `body` is empty; on a transfer error
// "curl_easy_perform() failed: ..." goes to the standard error stream).
std::size_t PostText(const std::string& url, const std::string& body, const HttpTrust& trust,
                     std::string& response);

struct FetchedText {
    std::string body;    // ANSI code page
    std::string headers; // the response header lines, ANSI code page
};

// GETs `url`. Each part is converted from UTF-8 to the ANSI code page and must fit 4095 bytes,
// else it is empty; a transfer error leaves both empty.
FetchedText FetchText(const std::string& url, const HttpTrust& trust,
                      long timeoutSeconds = kFetchTimeoutSeconds);

// GETs `url` into the file `path`. The file is replaced only by a complete, successful (HTTP
// status below 400) download; on failure an existing file stays as it was.
bool FetchFile(const std::string& url, const std::wstring& path, const HttpTrust& trust,
               long timeoutSeconds = kFetchTimeoutSeconds);
