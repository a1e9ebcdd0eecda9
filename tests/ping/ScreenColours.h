#pragma once

// Reading what a window really shows: the pixels of a screen rectangle, as a person would see
// them. For the ping window's label, whose colour the accessibility tree does not carry.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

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
