#pragma once

// Values of layout attributes, parsed without any platform type. Every number is clamped to
// ±kMaxCoordinate so that absurd sizes in a layout give a large but harmless control, never an
// overflow further down.

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kMaxCoordinate = 100000;

struct UiRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const UiRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const UiRect& o) const { return !(*this == o); }
};

struct UiSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const UiSize& o) const { return cx == o.cx && cy == o.cy; }
};

int ClampCoordinate(long long value);

// "12", " -3 " (a leading '+' or '-', decimal digits, spaces around).
bool ParseInt(std::string_view text, int& value);
// "left,top,right,bottom"; missing trailing parts are 0.
bool ParseRect(std::string_view text, UiRect& rect);
// "width,height"
bool ParseSize(std::string_view text, UiSize& size);
// "true"/"false" (any case), "1"/"0".
bool ParseBool(std::string_view text, bool& value);
// "#RRGGBB" (opaque), "#AARRGGBB", "0xAARRGGBB" or "0xRRGGBB" (alpha as written: 0 when omitted).
bool ParseColor(std::string_view text, std::uint32_t& argb);

// An image reference: a plain name ("close.png") or key='value' pairs
//   file='a.png' source='l,t,r,b' dest='l,t,r,b' corner='l,t,r,b' fade='0..255'
// source is the part of the picture to draw, dest where inside the control (default: all of it),
// corner the edges kept unscaled when stretching, fade the constant opacity.
struct ImageDescriptor {
    std::string file;
    bool hasSource = false;
    UiRect source;
    bool hasDest = false;
    UiRect dest;
    UiRect corner;
    int fade = 255;

    bool IsEmpty() const { return file.empty(); }
};
bool ParseImageDescriptor(std::string_view text, ImageDescriptor& image);

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Center, Bottom };
bool ParseHorizontalAlign(std::string_view text, HorizontalAlign& align);
bool ParseVerticalAlign(std::string_view text, VerticalAlign& align);
