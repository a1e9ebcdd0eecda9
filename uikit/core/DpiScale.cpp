#include "DpiScale.h"

namespace {

// value * numerator / denominator, rounded to nearest with halves away from zero.
int ScaleRounded(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    const long long result =
        product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return ClampCoordinate(result);
}

} // namespace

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
    return UiRect{PointToLayout(r.left), PointToLayout(r.top), PointToLayout(r.right - 1) + 1,
                  PointToLayout(r.bottom - 1) + 1};
}
