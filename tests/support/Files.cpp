/*
 * Reads, writes and inspects files through Win32 calls, and builds complete BMP and TIFF images in
 * memory. The helpers share no state and close the handles they open, so they can be called in any
 * order. Failure shows only in the result: false, or an empty string when a file to read cannot be
 * opened. The image builders touch no disk; their strings hold raw bytes, zeros included, and can
 * go straight to WriteFileBytes.
 */
#include "Files.h"

#include <windows.h>

#include <cstdint>

// A file that cannot be opened and an empty file both give "", so a caller who must tell them
// apart asks FileExists first.
std::string ReadFileBytes(const std::wstring& path)
{
    std::string bytes;
    // Sharing read, write and delete lets a test read a file that another process still has open
    // for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char chunk[65536];
    DWORD got = 0;
    // At the end of a file ReadFile succeeds with zero bytes, so the count has to be tested as
    // well as the result.
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS empties an existing file, so no old tail survives a shorter write. The parent
    // folder must already exist.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure too, even when the call itself succeeded.
    return ok && written == bytes.size();
}

bool FileExists(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring TestProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // Cuts at the last backslash: "C:\t\a.exe" gives "C:\t".
    return folder.substr(0, folder.rfind(L'\\'));
}

std::string BitmapFile(int width, int height,
                       const std::function<PixelColour(int x, int y)>& colour)
{
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16. The padding keeps the zeros the string was filled with.
    const int rowBytes = (width * 3 + 3) & ~3;
    const size_t pixelBytes = static_cast<size_t>(rowBytes) * height;
    std::string bmp(54 + pixelBytes, '\0');
    // Stores the lowest byte first whatever the host's byte order: 54 becomes 36 00 00 00 in hex.
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<char>(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    // Pixels start after the 14-byte file header and the 40-byte info header. Header fields not
    // written here stay zero, which for the compression field means uncompressed.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A positive height marks the rows as stored bottom-up, which is why y = 0 is the bottom row.
    put32(22, static_cast<uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, static_cast<uint32_t>(pixelBytes));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const PixelColour rgb = colour(x, y);
            const size_t at = 54 + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * 3;
            // BMP stores blue, green, red, so the colour's order is reversed here.
            bmp[at] = static_cast<char>(rgb[2]);
            bmp[at + 1] = static_cast<char>(rgb[1]);
            bmp[at + 2] = static_cast<char>(rgb[0]);
        }
    return bmp;
}

bool SetLastWriteTime(const std::wstring& path, int year, int month, int day, int hour, int minute,
                      int second)
{
    SYSTEMTIME fields = {};
    fields.wYear = static_cast<WORD>(year);
    fields.wMonth = static_cast<WORD>(month);
    fields.wDay = static_cast<WORD>(day);
    fields.wHour = static_cast<WORD>(hour);
    fields.wMinute = static_cast<WORD>(minute);
    fields.wSecond = static_cast<WORD>(second);
    FILETIME time = {};
    // Rejects impossible dates such as month 13 before the file is opened.
    if (!SystemTimeToFileTime(&fields, &time))
        return false;
    // The right to write attributes is enough to change times; the file's contents are not opened
    // for writing.
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The two null arguments leave the creation and last-access times as they are.
    const bool set = SetFileTime(file, nullptr, nullptr, &time) != FALSE;
    CloseHandle(file);
    return set;
}

// With these constants the directory starts at 8, the sample sizes at 8 + 2 + 108 + 4 = 122 and
// the pixels at 128. A 2 by 2 picture adds 12 bytes, 140 in all. Rows have no padding, unlike in
// BitmapFile.
std::string TiffFile(int width, int height, PixelColour colour)
{
    // Header, one directory of nine entries, the three sample sizes, then the pixels.
    constexpr uint32_t kEntries = 9, kDirectory = 8,
                       kSampleSizes = kDirectory + 2 + kEntries * 12 + 4,
                       kPixels = kSampleSizes + 6;
    const uint32_t pixelBytes = static_cast<uint32_t>(width) * height * 3;
    std::string tiff(kPixels + pixelBytes, '\0');
    auto put16 = [&](size_t at, uint32_t value) {
        tiff[at] = static_cast<char>(value);
        tiff[at + 1] = static_cast<char>(value >> 8);
    };
    auto put32 = [&](size_t at, uint32_t value) {
        put16(at, value & 0xFFFF);
        put16(at + 2, value >> 16);
    };
    tiff[0] = tiff[1] = 'I';
    put16(2, 42);
    put32(4, kDirectory);
    put16(kDirectory, kEntries);
    const uint32_t kShort = 3, kLong = 4;
    // Each row is tag, type, count, value, and TIFF wants the tags in ascending order. A value of
    // up to four bytes sits in the entry itself; the three 16-bit sample sizes take six, so that
    // entry holds their offset instead.
    const uint32_t entries[kEntries][4] = {
        {256, kShort, 1, static_cast<uint32_t>(width)},  // width
        {257, kShort, 1, static_cast<uint32_t>(height)}, // length
        {258, kShort, 3, kSampleSizes},                  // bits per sample
        {259, kShort, 1, 1},                             // no compression
        {262, kShort, 1, 2},                             // RGB
        {273, kLong, 1, kPixels},                        // strip offset
        {277, kShort, 1, 3},                             // samples per pixel
        {278, kShort, 1, static_cast<uint32_t>(height)}, // rows per strip
        {279, kLong, 1, pixelBytes},                     // strip bytes
    };
    // The four bytes after the last entry stay zero, which tells a reader that no further
    // directory follows.
    for (uint32_t i = 0; i < kEntries; ++i) {
        const size_t at = kDirectory + 2 + i * 12;
        put16(at, entries[i][0]);
        put16(at + 2, entries[i][1]);
        put32(at + 4, entries[i][2]);
        // This also suits a single 16-bit value: in little-endian order its two bytes come first
        // in the field and the rest is zero.
        put32(at + 8, entries[i][3]);
    }
    for (int i = 0; i < 3; ++i)
        put16(kSampleSizes + 2 * i, 8);
    for (uint32_t at = kPixels; at < tiff.size(); at += 3)
        for (int i = 0; i < 3; ++i)
            tiff[at + i] = static_cast<char>(colour[i]);
    return tiff;
}
