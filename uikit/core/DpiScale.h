#pragma once

// Layout units (the pixels a layout file gives, as drawn at 96 dots per inch) against the pixels
// of a window on its monitor. Edges and points map one by one, so that neighbouring rectangles
// stay neighbours at every scale and a pixel belongs to the same control whether it is tested in
// layout units or in the window's pixels.

#include "AttributeValues.h"

#include <array>
#include <string>

class DpiScale {
  public:
    static constexpr int kBaseDpi = 96;

    // Dots per inch of the window's monitor; anything outside 24..1920 is taken as 96.
    explicit DpiScale(int dpi = kBaseDpi);

    int Dpi() const { return m_dpi; }
    bool IsIdentity() const { return m_dpi == kBaseDpi; }

    // A coordinate or length in the window's pixels, rounded to nearest (halves away from zero).
    int ToDevice(int layout) const;
    // A length in layout units, rounded to nearest: the inverse of ToDevice for every length when
    // the scale is at least 1.
    int ToLayout(int device) const;
    // The layout unit that covers a window pixel: the largest unit whose device edge is at or
    // before the pixel. A pixel lies in ToDevice(rect) exactly when this lies in rect.
    int PointToLayout(int device) const;
    // A line width that stays visible: at least one pixel when the layout asks for any.
    int Thickness(int layout) const;

    UiRect ToDevice(const UiRect& layout) const;
    UiRect ToLayout(const UiRect& device) const;
    // The layout rectangle that covers every pixel of a device rectangle (for repainting).
    UiRect CoverInLayout(const UiRect& device) const;

    // The scales the skin's art is drawn at, in percent, nearest to this density first (halfway
    // prefers the larger: shrinking a picture keeps it sharper than enlarging it).
    std::array<int, 3> ArtPercents() const;

  private:
    int m_dpi;
};

// The archive name of a picture drawn at `percent` (100, 150, 200): "btn.png" at 200 is
// "btn@2x.png", at 150 "btn@1.5x.png"; at 100 the name itself.
std::string ArtVariantName(const std::string& name, int percent);
