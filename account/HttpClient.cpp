/*
 * Runs short blocking transfers on libcurl easy handles: a form post, a text fetch into memory and
 * a file fetch that goes through a side file. Each sets its options, hands the trusted authorities
 * over through SetTrust and then performs the transfer on the calling thread. The callbacks report
 * how many bytes they took, and a short count makes libcurl abort, which is how a full disk or
 * lack of memory turns into a failed request. The two fetches hold a CurlLibrary of their own,
 * while PostText leaves that set-up to its caller.
 */
#include "HttpClient.h"

#include "DeploySettings.h"
#include "DurableFile.h"
#include "Handles.h"
#include "TextUtil.h"
#include "WholeFile.h"

#include <curl/curl.h>
#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <memory>
#include <new>

namespace {

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistFree>;

// The whole file, or empty when it cannot be read.
std::string WholeFileOrEmpty(const std::wstring& path)
{
    std::string bytes;
    if (!path.empty())
        ReadWholeFile(path, bytes);
    return bytes;
}

// mbedTLS takes a single CA source, so the shipped bundle and the extra authority are handed to
// libcurl together as one in-memory PEM blob.
void SetTrust(CURL* easy, const HttpTrust& trust)
{
    std::string pem = WholeFileOrEmpty(trust.caBundle);
    // Keeps the last line of a bundle without a final line break from running into the first line
    // of the next certificate.
    pem += '\n';
    pem += WholeFileOrEmpty(trust.extraCa);
    // The copy flag is needed because `pem` is gone when this function returns, before the
    // transfer starts.
    curl_blob blob{pem.data(), pem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
}

// Growing response buffer. Exceptions must not cross libcurl, so a failed enlargement aborts the
// transfer by taking nothing.
std::size_t AppendToString(char* data, std::size_t size, std::size_t count, void* target)
{
    try {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::size_t AppendForPost(char* data, std::size_t size, std::size_t count, void* target)
{
    const std::size_t taken = AppendToString(data, size, count, target);
    if (taken != size * count)
        std::printf("not enough memory (realloc returned NULL)\n");
    return taken;
}

struct ByteSource {
    const char* next;
    std::size_t left;
};

// Hands out one byte per call, as the statistics service has always been sent.
std::size_t ReadOneByte(char* buffer, std::size_t size, std::size_t count, void* source)
{
    // The source is advanced in place, so it must live until the transfer ends.
    auto* bytes = static_cast<ByteSource*>(source);
    // Returning 0 tells libcurl that the body is complete.
    if (size * count < 1 || bytes->left == 0)
        return 0;
    *buffer = *bytes->next++;
    --bytes->left;
    return 1;
}

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file)
{
    // fwrite counts whole items, so the product is in bytes, as libcurl expects; a short write
    // gives a smaller number and ends the transfer with an error.
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

std::string ToAnsiArea(const std::string& utf8)
{
    char area[kAnsiAreaSize];
    const std::size_t length = Utf8ToAnsiArea(utf8.data(), utf8.size(), area);
    return std::string(area, length);
}

} // namespace

CurlLibrary::CurlLibrary(Failure failure)
{
    const CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
    m_ready = code == CURLE_OK;
    if (!m_ready && failure == Failure::Report)
        std::fprintf(stderr, "curl_global_init() failed: %s\n", curl_easy_strerror(code));
}

CurlLibrary::~CurlLibrary()
{
    // Only a successful set-up is undone, which keeps libcurl's own count balanced.
    if (m_ready)
        curl_global_cleanup();
}

HttpTrust TrustBeside(const std::wstring& programFolder, const std::wstring& caFile)
{
    HttpTrust trust;
    trust.caBundle = programFolder + L"\\ca-bundle.crt";
    // With the program in "C:\App", "extra.pem" becomes "C:\App\extra.pem", while
    // "D:\ca\extra.pem" is kept as given.
    if (!caFile.empty())
        trust.extraCa = PathIsRelativeW(caFile.c_str()) ? programFolder + L"\\" + caFile : caFile;
    return trust;
}

HttpTrust ProgramHttpTrust()
{
    return TrustBeside(ProgramFolder(), theDeploySettings().caFile);
}

std::size_t PostText(const std::string& url, const std::string& body, const HttpTrust& trust,
                     std::string& response)
{
    // Cleared before the checks, so that no early return leaves an older answer behind.
    response.clear();
    if (url.empty() || body.empty())
        return 0;
    EasyHandle easy(curl_easy_init());
    if (!easy)
        return 0;
    // Points into `body` without copying it; that holds because the transfer is over before this
    // function returns.
    ByteSource source{body.data(), body.size()};
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 3L);
    curl_easy_setopt(easy.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_READFUNCTION, ReadOneByte);
    curl_easy_setopt(easy.get(), CURLOPT_READDATA, &source);
    // The length has to be announced, since the body comes from a callback and libcurl cannot
    // measure it.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, AppendForPost);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &response);
    SetTrust(easy.get(), trust);
    const CURLcode code = curl_easy_perform(easy.get());
    if (code != CURLE_OK) {
        std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(code));
        // Part of an answer may have arrived before the error; it is not passed on.
        response.clear();
        return 0;
    }
    // A successful answer without a body also gives 0, so the caller cannot tell it from a
    // failure.
    return response.size();
}

FetchedText FetchText(const std::string& url, const HttpTrust& trust, long timeoutSeconds)
{
    // Declared before the handle and so destroyed after it: the handle must be cleaned up while
    // the library is still set up.
    CurlLibrary library;
    EasyHandle easy(curl_easy_init());
    if (!easy)
        return FetchedText();
    std::string body, headers;
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, AppendToString);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &headers);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, timeoutSeconds);
    SetTrust(easy.get(), trust);
    // An HTTP error status is not a transfer error here, so the text of an error page comes back
    // like any other body.
    if (curl_easy_perform(easy.get()) != CURLE_OK)
        return FetchedText();
    return FetchedText{ToAnsiArea(body), ToAnsiArea(headers)};
}

bool FetchFile(const std::string& url, const std::wstring& path, const HttpTrust& trust,
               long timeoutSeconds)
{
    CurlLibrary library;
    // Into a side file first: a failed or refused download must not replace a good picture.
    const std::wstring partPath = path + L".part";
    StdioFile file(_wfopen(partPath.c_str(), L"wb"));
    if (!file)
        return false;
    EasyHandle easy(curl_easy_init());
    // libcurl keeps only a pointer to this list, which therefore has to outlive the transfer.
    HeaderList headers(curl_slist_append(nullptr, "User-Agent: Mozilla/5.0"));
    // Starts as a failure, so that a missing handle or header list takes the clean-up path below.
    CURLcode code = CURLE_FAILED_INIT;
    if (easy && headers) {
        curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, WriteToFile);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, file.Get());
        // Without this, the page sent with a 404 would be stored as if it were the picture.
        curl_easy_setopt(easy.get(), CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, timeoutSeconds);
        SetTrust(easy.get(), trust);
        code = curl_easy_perform(easy.get());
    }
    // On the disk before the move, so that a power failure cannot leave an empty picture.
    const bool written = FlushAndClose(file);
    // The move is tried only after a good transfer and a good flush. The file has been closed by
    // now on either path, which the move and the deletion both need on Windows.
    if (code != CURLE_OK || !written || !MoveDurably(partPath, path)) {
        DeleteFileW(partPath.c_str());
        return false;
    }
    return true;
}
