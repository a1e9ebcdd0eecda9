#pragma once

// The one file download of both programs: streams the body of one GET into "<target>.tmp",
// optionally continuing an interrupted transfer with a Range request, checks the byte count
// against Content-Length and then puts the file in place.

#include <cstdint>
#include <string>

// Results of DownloadFile. Callers rely on one thing: DOWNLOAD_OK means the complete body is in
// the target (or, without finalizing, in the temporary file); anything else means it is not.
enum DownloadResult : int {
    DOWNLOAD_OK = 0,
    DOWNLOAD_ERROR_LOCALFILE = 1, // the temporary file could not be opened or written
    DOWNLOAD_ERROR_REQUEST = 2,   // CHttpRequest::SendGet failed
    DOWNLOAD_ERROR_STATUS = 3,    // not 200 (206 when resuming); nothing was written
    DOWNLOAD_ERROR_READ = 4,      // a read failed; the temporary file keeps what arrived
    DOWNLOAD_ERROR_SIZE = 5,     // the body was shorter or longer than announced; no temporary file
    DOWNLOAD_ERROR_FINALIZE = 6, // complete, but the temporary file could not replace the target
};

// Handed to the progress callback after every successful read, the final empty one included.
struct DownloadProgress {
    std::uint32_t total;    // Content-Length of this response; 1 when missing or 0
    std::uint32_t received; // bytes of this response so far
    std::uint32_t last;     // bytes of the read just done; 0 on the final call
};

using DownloadCallback = void (*)(DownloadProgress* progress, void* user);

// The updater's form: with `finalize` false a complete download stays in "<target>.tmp".
int DownloadFile(const std::wstring& url, const std::wstring& target, DownloadCallback callback,
                 void* user, bool resume, bool finalize);

// The companion's form: a complete download always replaces the target.
inline int DownloadFile(const std::wstring& url, const std::wstring& target,
                        DownloadCallback callback, void* user, bool resume)
{
    return DownloadFile(url, target, callback, user, resume, true);
}
