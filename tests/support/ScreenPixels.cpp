/*
 * Copies pixels from the screen or a window into memory, then counts colours in them or saves them
 * as a picture. CaptureScreen and CaptureClientArea each borrow a device context, let Capture do
 * the copying and release it afterwards. A failed copy gives a capture without pixels, which
 * counts as zero matches and is not saved.
 */
#include "ScreenPixels.h"

#include "Files.h"
#include "Handles.h"

namespace {

// Copies `width` x `height` pixels from (left, top) of `source` through a 32-bit top-down
// section, whose BGRX bytes read as 0x00RRGGBB words.
PixelCapture Capture(HDC source, int left, int top, int width, int height)
{
    PixelCapture capture;
    if (!source || width <= 0 || height <= 0)
        return capture;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    GdiBitmap section(CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDC memory(source);
    if (!section || !memory)
        return capture;
    memory.Select(section.Get());
    if (!BitBlt(memory.Get(), 0, 0, width, height, source, left, top, SRCCOPY))
        return capture;
    // GDI may queue drawing calls, so the copy must be finished before the section's memory is
    // read directly.
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    capture.width = width;
    capture.height = height;
    capture.pixels.assign(words, words + static_cast<size_t>(width) * height);
    // The fourth byte of each pixel carries no colour and may hold anything; clearing it lets
    // pixels be compared directly with 0x00RRGGBB values.
    for (std::uint32_t& pixel : capture.pixels)
        pixel &= 0xFFFFFF;
    return capture;
}

} // namespace

PixelCapture CaptureScreen(const RECT& rect)
{
    HDC screen = GetDC(nullptr);
    PixelCapture capture =
        Capture(screen, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    ReleaseDC(nullptr, screen);
    return capture;
}

PixelCapture CaptureClientArea(HWND window)
{
    RECT client = {};
    if (!GetClientRect(window, &client))
        return {};
    HDC dc = GetDC(window);
    PixelCapture capture = Capture(dc, 0, 0, client.right, client.bottom);
    ReleaseDC(window, dc);
    return capture;
}

std::vector<std::uint32_t> ScreenPixels(const RECT& rect)
{
    return CaptureScreen(rect).pixels;
}

int CountScreenPixels(const RECT& screenRect, std::uint32_t rgb)
{
    int count = 0;
    // Each match adds 1. A colour with its top byte set matches nothing.
    for (std::uint32_t pixel : ScreenPixels(screenRect))
        count += pixel == rgb;
    return count;
}

std::uint32_t DrawnColourOf(const RECT& screenRect, std::uint32_t one, std::uint32_t other,
                            int minimum)
{
    const int ones = CountScreenPixels(screenRect, one);
    const int others = CountScreenPixels(screenRect, other);
    // A colour wins only with at least `minimum` pixels and more than its rival: with a minimum of
    // 10, counts of 12 and 3 give `one`, while 12 and 12 or 9 and 0 give 0xFFFFFFFF. No captured
    // pixel has that value, as their top byte is cleared. Each count takes its own capture, so the
    // picture should be at rest.
    if (ones >= minimum && ones > others)
        return one;
    if (others >= minimum && others > ones)
        return other;
    return 0xFFFFFFFF;
}

bool SaveScreenPicture(const RECT& frame, const std::wstring& path)
{
    const PixelCapture capture = CaptureScreen(frame);
    if (capture.Empty())
        return false;
    // The file stores the bottom row first.
    return WriteFileBytes(path, BitmapFile(capture.width, capture.height, [&](int x, int y) {
                              // The row is mirrored: in a capture 100 rows high, y 0 reads row 99
                              // and y 99 reads row 0.
                              const std::uint32_t pixel = capture.At(x, capture.height - 1 - y);
                              return PixelColour{static_cast<unsigned char>(RedOf(pixel)),
                                                 static_cast<unsigned char>(GreenOf(pixel)),
                                                 static_cast<unsigned char>(BlueOf(pixel))};
                          }));
}
