#include "DownloadFile.h"

#include "DurableFile.h"
#include "FileSystem.h"
#include "Handles.h"
#include "HttpRequest.h"

#include <windows.h>

#include <share.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kReadSize = 40960;

std::uint32_t Clamp32(std::uint64_t value)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX));
}

} // namespace

int DownloadFile(const std::wstring& url, const std::wstring& target, DownloadCallback callback,
                 void* user, bool resume, bool finalize)
{
    const std::wstring temporary = target + L".tmp";

    // The offset is 64-bit: a 32-bit one would ask for the wrong bytes once the partial file
    // passes 2 GiB and append them to it.
    wchar_t headers[260];
    StdioFile file;
    if (resume) {
        // A missing or unreadable file starts the transfer from the beginning.
        swprintf(headers, 260, L"Cache-Control: no-cache\r\nRange:bytes=%llu-\r\n",
                 static_cast<unsigned long long>(FileSystem::FileSize(temporary).value_or(0)));
        file.Reset(_wfsopen(temporary.c_str(), L"ab", _SH_DENYNO));
    } else {
        swprintf(headers, 260, L"Cache-Control: no-cache\r\n");
        file.Reset(_wfsopen(temporary.c_str(), L"wb", _SH_DENYNO));
    }
    if (!file)
        return DOWNLOAD_ERROR_LOCALFILE;

    CHttpRequest request;
    int status = 0;
    if (request.SendGet(url, status, headers) != CHTTP_REQUEST_OK) {
        file.Reset();
        request.Close();
        return DOWNLOAD_ERROR_REQUEST;
    }
    if (status != (resume ? 206 : 200)) {
        file.Reset();
        request.Close();
        return DOWNLOAD_ERROR_STATUS;
    }

    std::uint64_t total = request.GetContentLength();
    if (total == 0)
        total = 1;
    std::uint64_t received = 0;
    std::vector<char> buffer(kReadSize);
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), '\0');
        std::uint32_t count = 0;
        if (!request.Read(buffer.data(), kReadSize, count)) {
            file.Reset();
            request.Close();
            return DOWNLOAD_ERROR_READ;
        }
        received += count;
        if (callback) {
            DownloadProgress progress = {Clamp32(total), Clamp32(received), count};
            callback(&progress, user);
        }
        if (count == 0)
            break;
        // More than announced (or anything beyond one byte when nothing was): the result is
        // already the size error, and an endless body must not fill the disk first.
        if (received > total) {
            file.Reset();
            request.Close();
            DeleteFileW(temporary.c_str());
            return DOWNLOAD_ERROR_SIZE;
        }
        // A write that fails (a full disk) must not end as a "complete" file.
        if (fwrite(buffer.data(), 1, count, file.Get()) != count) {
            file.Reset();
            request.Close();
            return DOWNLOAD_ERROR_LOCALFILE;
        }
    }
    const bool written = FlushAndClose(file);
    request.Close();

    if (received != total) {
        DeleteFileW(temporary.c_str());
        return DOWNLOAD_ERROR_SIZE;
    }
    if (!written)
        return DOWNLOAD_ERROR_LOCALFILE;
    // One rename replaces the target, so there is never a moment without a complete file; when
    // it fails the complete body stays in the temporary file.
    if (finalize && !MoveDurably(temporary, target))
        return DOWNLOAD_ERROR_FINALIZE;
    return DOWNLOAD_OK;
}
