/*
 * Copies a rectangle of the screen through GDI into 0x00RRGGBB words, then counts exact colours in
 * it, picks the more frequent of two colours, or writes it out as a BMP. Both the counting and the
 * saving go through ScreenPixels. It returns an empty vector for an empty rectangle or when no
 * bitmap could be made, which turns into a count of 0, neither colour, or a false result.
 */
#include "ScreenColours.h"

#include "Files.h"

#include <vector>

std::vector<std::uint32_t> ScreenPixels(const RECT& rect)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    std::vector<std::uint32_t> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first. Rows of 32-bit pixels need no padding, so the
    // block is exactly width * height words.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        // GDI may batch drawing calls, so the copy must be flushed before the bits are read
        // directly.
        GdiFlush();
        const auto* words = static_cast<const std::uint32_t*>(bits);
        pixels.assign(words, words + static_cast<size_t>(width) * height);
        for (std::uint32_t& pixel : pixels)
            pixel &= 0xFFFFFF; // BGRA in memory reads as 0x00RRGGBB
        // A bitmap cannot be deleted while it is selected into a device context, and `bits` dies
        // with it, so the pixels are copied out before this.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

int CountScreenPixels(const RECT& screenRect, std::uint32_t rgb)
{
    int count = 0;
    for (std::uint32_t pixel : ScreenPixels(screenRect))
        count += pixel == rgb;
    return count;
}

std::uint32_t DrawnColourOf(const RECT& screenRect, std::uint32_t one, std::uint32_t other,
                            int minimum)
{
    const int ones = CountScreenPixels(screenRect, one);
    const int others = CountScreenPixels(screenRect, other);
    if (ones >= minimum && ones > others)
        return one;
    if (others >= minimum && others > ones)
        return other;
    // A tie ends here too, such as 10 pixels of each with a minimum of 8. No pixel read can equal
    // this value, because their top byte is cleared.
    return 0xFFFFFFFF;
}

bool SaveScreenPicture(const RECT& frame, const std::wstring& path)
{
    const std::vector<std::uint32_t> pixels = ScreenPixels(frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (pixels.empty())
        return false;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    const DWORD stride = ((width * 3 + 3) / 4) * 4;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height; // bottom row first
    info.biPlanes = 1;
    info.biBitCount = 24;
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + stride * height;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    for (int y = height - 1; y >= 0; --y) {
        std::string row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
            // The file stores blue, green, red, so the lowest byte goes first.
            row[x * 3] = static_cast<char>(pixel & 0xFF);
            row[x * 3 + 1] = static_cast<char>((pixel >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<char>((pixel >> 16) & 0xFF);
        }
        bytes += row;
    }
    return WriteFileBytes(path, bytes);
}
