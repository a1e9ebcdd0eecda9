// Times DownloadFile: download_bench URL TARGET RUNS [--read-only] prints one line per run,
// "<seconds> <bytes>", measured around the transfer alone (not the program's start). With
// --read-only it only reads the body through CHttpRequest, which shows what the HTTP stack
// itself allows.
#include "DownloadFile.h"
#include "HttpRequest.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The body's size, or 0 on any failure.
unsigned long long ReadOnly(const std::wstring& url)
{
    CHttpRequest request;
    int status = 0;
    if (request.SendGet(url, status, L"Cache-Control: no-cache\r\n") != CHTTP_REQUEST_OK ||
        status != 200)
        return 0;
    std::vector<char> buffer(40960);
    unsigned long long total = 0;
    std::uint32_t count = 0;
    do {
        if (!request.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), count))
            return 0;
        total += count;
    } while (count != 0);
    request.Close();
    return total;
}

unsigned long long Download(const std::wstring& url, const std::wstring& target)
{
    DeleteFileW(target.c_str());
    const int result = DownloadFile(url, target, nullptr, nullptr, false);
    if (result != DOWNLOAD_OK) {
        fwprintf(stderr, L"DownloadFile gave %d\n", result);
        return 0;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data);
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4 && !(argc == 5 && wcscmp(argv[4], L"--read-only") == 0)) {
        fwprintf(stderr, L"usage: download_bench URL TARGET RUNS [--read-only]\n");
        return 2;
    }
    const std::wstring url = argv[1];
    const std::wstring target = argv[2];
    const int runs = _wtoi(argv[3]);
    const bool readOnly = argc == 5;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        const unsigned long long bytes = readOnly ? ReadOnly(url) : Download(url, target);
        QueryPerformanceCounter(&end);
        if (bytes == 0)
            return 1;
        printf("%.6f %llu\n",
               static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart, bytes);
        fflush(stdout);
    }
    DeleteFileW(target.c_str());
    return 0;
}
