/*
 * Reads one HTTP body into memory in pieces of up to 4096 bytes and holds it to `limit` twice:
 * against the announced length before reading, then against the bytes that arrive. The result
 * starts as Failed, so a failure path only has to leave the bytes empty.
 */
#include "SmallFetch.h"

FetchedFile FetchSmall(CHttpRequest& request, const std::wstring& url, std::size_t limit)
{
    FetchedFile file;
    int status = 0;
    if (request.SendGet(url, status, L"Cache-Control: no-cache\r\n") != CHTTP_REQUEST_OK ||
        status != 200)
        return file;
    const std::uint64_t announced = request.GetContentLength();
    if (announced > limit) {
        file.result = FetchResult::TooLarge;
        return file;
    }
    char buffer[4096];
    for (;;) {
        std::uint32_t got = 0;
        if (!request.Read(buffer, sizeof buffer, got)) {
            file.bytes.clear();
            return file;
        }
        if (got == 0) {
            // A connection dropped mid-body ends it early without a read error.
            if (announced != 0 && file.bytes.size() != announced)
                file.bytes.clear();
            else
                file.result = FetchResult::Fetched;
            return file;
        }
        // Tested before the append, so the string never outgrows `limit`: with a limit of 5000,
        // 4096 bytes held and 1000 more make 5096, which ends as TooLarge.
        if (file.bytes.size() + got > limit) {
            file.bytes.clear();
            file.result = FetchResult::TooLarge;
            return file;
        }
        file.bytes.append(buffer, got);
    }
}

FetchedFile FetchSmall(const std::wstring& url, std::size_t limit)
{
    CHttpRequest request;
    FetchedFile file = FetchSmall(request, url, limit);
    request.Close();
    return file;
}
