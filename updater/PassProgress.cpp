/*
 * Turns byte counts, file counts and times into bar positions, row texts and request addresses for
 * the download pass. No state is kept between calls, so a result depends on the arguments alone.
 * Bar values are truncated, so summed steps can fall short of the position computed from whole
 * files.
 */
#include "PassProgress.h"

#include <cstdio>

namespace {

// Digits, signs and the decimal point only: widening byte by byte is exact.
std::wstring Widen(const char* ascii)
{
    std::wstring text;
    for (; *ascii; ++ascii)
        text += static_cast<wchar_t>(*ascii);
    return text;
}

std::wstring Fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return Widen(buffer);
}

} // namespace

std::uint32_t ProgressStep(std::uint64_t bytesRead, std::uint32_t fileCount, std::uint64_t total)
{
    const std::uint64_t share = static_cast<std::uint64_t>(fileCount) * total;
    if (share == 0)
        return 0;
    // With 4 files and 50000 of 100000 bytes read, 50000 * 10000 / 400000 gives 1250, half of the
    // file's 2500.
    return static_cast<std::uint32_t>(bytesRead * kProgressMax / share);
}

int PositionAfterFiles(std::uint32_t filesHandled, std::uint32_t fileCount)
{
    if (fileCount == 0)
        return 0;
    // Multiplying before dividing keeps the precision: 1 of 3 gives 3333, 3 of 3 exactly 10000.
    return static_cast<int>(static_cast<std::uint64_t>(filesHandled) * kProgressMax / fileCount);
}

double SpeedKiloBytesPerSecond(std::uint64_t total, std::uint32_t elapsedMs)
{
    const double seconds = elapsedMs / 1000.0;
    // Exactly 0 only for an elapsedMs of 0; 100000 bytes in 500 ms give 200.
    if (seconds == 0)
        return total / 1000.0;
    return total / seconds / 1000.0;
}

std::wstring SizeProgressText(std::uint64_t received, std::uint64_t total)
{
    return Fixed(received / 1000.0, 2) + L"K(当前大小)/" + Fixed(total / 1000.0, 2) + L"K(总大小)";
}

std::wstring SizeDoneText(std::uint64_t received, std::uint64_t total)
{
    return SizeProgressText(received, total) + L" \r\n";
}

std::wstring SpeedText(double kiloBytesPerSecond)
{
    return Fixed(kiloBytesPerSecond, 1) + L"k/s(下载速度)";
}

std::wstring CounterText(std::uint32_t done, std::uint32_t fileCount)
{
    return std::to_wstring(done) + L"个(当前已下载文件个数)/" + std::to_wstring(fileCount) +
           L"个(总文件个数)";
}

std::wstring ReleaseFileUrl(const std::wstring& releaseUrl, const std::wstring& name)
{
    // A name is a file name, not URL text: its "%" and "#" must reach the server as characters.
    // Everything else outside ASCII is escaped by the request itself.
    std::wstring url = releaseUrl;
    // A single pass never escapes an inserted "%" again: "a\b#1%" becomes "a/b%231%25".
    for (const wchar_t c : name) {
        if (c == L'\\')
            url += L'/';
        else if (c == L'%')
            url += L"%25";
        else if (c == L'#')
            url += L"%23";
        else
            url += c;
    }
    return url;
}
