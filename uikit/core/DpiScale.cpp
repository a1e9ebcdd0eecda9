/*
 * Converts between layout units and device pixels for one DPI value, and picks and names image
 * variants for it. Sizes and edges are rounded to the nearest unit, while PointToLayout searches
 * for the exact unit a pixel belongs to, which CoverInLayout relies on.
 */
#include "DpiScale.h"

#include <algorithm>
#include <cstdlib>

namespace {

// value * numerator / denominator, rounded to nearest with halves away from zero.
int ScaleRounded(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    // Division truncates towards zero, so negatives are mirrored first: at 144 DPI, 5 gives 7.5
    // and becomes 8, and -5 becomes -8.
    const long long result =
        product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return ClampCoordinate(result);
}

} // namespace

// A DPI outside 24 to 1920 falls back to the base, so the divisions by m_dpi never meet zero.
DpiScale::DpiScale(int dpi) : m_dpi(dpi >= 24 && dpi <= 1920 ? dpi : kBaseDpi) {}

int DpiScale::ToDevice(int layout) const
{
    return m_dpi == kBaseDpi ? layout : ScaleRounded(layout, m_dpi, kBaseDpi);
}

int DpiScale::ToLayout(int device) const
{
    return m_dpi == kBaseDpi ? device : ScaleRounded(device, kBaseDpi, m_dpi);
}

int DpiScale::PointToLayout(int device) const
{
    if (m_dpi == kBaseDpi)
        return device;
    // Start near the answer, then step to the exact one (ToDevice is monotonic).
    long long guess = static_cast<long long>(device) * kBaseDpi / m_dpi;
    if (guess > kMaxCoordinate)
        guess = kMaxCoordinate;
    if (guess < -kMaxCoordinate)
        guess = -kMaxCoordinate;
    int layout = static_cast<int>(guess);
    // Finds the largest unit whose device position is not past the pixel. At 144 DPI, pixel 7
    // gives 4, since 4 maps to 6 and 5 to 8. For pixel -7 the guess -4 is too high and steps down
    // to -5.
    while (layout > -kMaxCoordinate && ToDevice(layout) > device)
        --layout;
    while (layout < kMaxCoordinate && ToDevice(layout + 1) <= device)
        ++layout;
    return layout;
}

int DpiScale::Thickness(int layout) const
{
    if (layout <= 0)
        return 0;
    const int device = ToDevice(layout);
    return device < 1 ? 1 : device;
}

UiRect DpiScale::ToDevice(const UiRect& r) const
{
    return UiRect{ToDevice(r.left), ToDevice(r.top), ToDevice(r.right), ToDevice(r.bottom)};
}

UiRect DpiScale::ToLayout(const UiRect& r) const
{
    return UiRect{ToLayout(r.left), ToLayout(r.top), ToLayout(r.right), ToLayout(r.bottom)};
}

UiRect DpiScale::CoverInLayout(const UiRect& r) const
{
    if (r.IsEmpty())
        return UiRect{};
    // Right and bottom are exclusive, so the last pixel inside is converted and 1 added: at 144
    // DPI, right 8 becomes 4 + 1 = 5.
    return UiRect{PointToLayout(r.left), PointToLayout(r.top), PointToLayout(r.right - 1) + 1,
                  PointToLayout(r.bottom - 1) + 1};
}

std::array<int, 3> DpiScale::ArtPercents() const
{
    // Listed from large to small because the stable sort keeps this order on a tie: at 120 DPI,
    // 150 and 100 are equally near and 150 comes first.
    std::array<int, 3> percents = {200, 150, 100};
    const int wanted = m_dpi * 100; // compared with percent * 96
    std::stable_sort(percents.begin(), percents.end(), [wanted](int a, int b) {
        return std::abs(a * kBaseDpi - wanted) < std::abs(b * kBaseDpi - wanted);
    });
    return percents;
}

std::string ArtVariantName(const std::string& name, int percent)
{
    if (percent == 100)
        return name;
    const std::string suffix = percent == 150 ? "@1.5x" : "@" + std::to_string(percent / 100) + "x";
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder: "skin.v2/close" at 200 becomes
    // "skin.v2/close@2x".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}
