#pragma once

// Reading what windows really show: the pixels of a screen rectangle or of a window's client
// area, as a person would see them. For what the accessibility tree does not carry: colours,
// pictures, where ink lies.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// One copy of a rectangle's pixels, top row first, each as 0xRRGGBB.
struct PixelCapture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    bool Empty() const { return pixels.empty(); }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The same pixel as GDI's RGB() writes it, to compare with COLORREF values.
    COLORREF ColorRefAt(int x, int y) const
    {
        const std::uint32_t rgb = At(x, y);
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
};

// The screen inside `screenRect`; empty for an empty rectangle.
PixelCapture CaptureScreen(const RECT& screenRect);
// The client area of `window` as its device context holds it (client coordinates).
PixelCapture CaptureClientArea(HWND window);

inline int RedOf(std::uint32_t rgb)
{
    return static_cast<int>((rgb >> 16) & 0xFF);
}
inline int GreenOf(std::uint32_t rgb)
{
    return static_cast<int>((rgb >> 8) & 0xFF);
}
inline int BlueOf(std::uint32_t rgb)
{
    return static_cast<int>(rgb & 0xFF);
}

// The pixels of `screenRect`, top row first, as 0xRRGGBB; empty for an empty rectangle.
std::vector<std::uint32_t> ScreenPixels(const RECT& screenRect);

// How many pixels of `screenRect` have exactly the colour `rgb` (0xRRGGBB).
int CountScreenPixels(const RECT& screenRect, std::uint32_t rgb);

// The colour a label's text is drawn in: of the two colours, the one that covers more pixels of
// the rectangle and at least `minimum` of them; 0xFFFFFFFF when neither does.
std::uint32_t DrawnColourOf(const RECT& screenRect, std::uint32_t one, std::uint32_t other,
                            int minimum = 8);

// A rectangle of the screen as a 24-bit BMP file.
bool SaveScreenPicture(const RECT& screenRect, const std::wstring& path);
