/*
 * Places the children of a stacking container and measures the room they need. LayoutBox maps
 * width and height to a main and a cross axis, so one algorithm serves both directions. A first
 * pass adds up the fixed lengths and counts the stretching children, a second walks a cursor along
 * the main axis, and a last loop places the floating ones, which take no part in the stacking.
 * ScrollRange and ClampScrollPos turn the required size into a scroll range and a valid position.
 */
#include "BoxLayout.h"

#include <algorithm>

namespace {

// When the limits contradict each other the lower one wins: low 50 and high 30 give 50.
int Clamp(long long value, int low, int high)
{
    if (high < low)
        high = low;
    return static_cast<int>(std::min<long long>(std::max<long long>(value, low), high));
}

// One axis of a child, seen from the stacking direction.
struct Axis {
    // A fixed length of 0 or less means stretching; before and after are the child's padding on
    // this axis.
    int fixed, minimum, maximum, before, after;
};

} // namespace

BoxLayoutResult LayoutBox(BoxDirection direction, const UiRect& area, int originX, int originY,
                          int childPadding, const std::vector<BoxChild>& children, UiSize scroll)
{
    const bool vertical = direction == BoxDirection::Vertical;
    BoxLayoutResult result;
    // Sized up front so that an index means the same child in both vectors; hidden children keep
    // the empty rectangle.
    result.rects.resize(children.size());

    auto mainAxis = [&](const BoxChild& c) {
        return vertical
                   ? Axis{c.fixedHeight, c.minHeight, c.maxHeight, c.padding.top, c.padding.bottom}
                   : Axis{c.fixedWidth, c.minWidth, c.maxWidth, c.padding.left, c.padding.right};
    };
    auto crossAxis = [&](const BoxChild& c) {
        return vertical
                   ? Axis{c.fixedWidth, c.minWidth, c.maxWidth, c.padding.left, c.padding.right}
                   : Axis{c.fixedHeight, c.minHeight, c.maxHeight, c.padding.top, c.padding.bottom};
    };
    const long long viewMain = std::max(0, vertical ? area.Height() : area.Width());
    const long long viewCross = std::max(0, vertical ? area.Width() : area.Height());
    const int padding = std::max(0, childPadding);

    // First pass: what the fixed children take and how many share the rest.
    long long fixedTotal = 0;
    int stretchers = 0, stacked = 0;
    for (const BoxChild& child : children) {
        if (!child.visible || child.floating)
            continue;
        const Axis a = mainAxis(child);
        fixedTotal += static_cast<long long>(std::max(0, a.before)) + std::max(0, a.after);
        // Counts the gap only from the second child on, so three children have two gaps.
        if (stacked++ > 0)
            fixedTotal += padding;
        if (a.fixed > 0) {
            // Must stay the same clamp as in the second pass, or the shares would be worked out
            // from a different length than the one placed.
            fixedTotal += Clamp(a.fixed, std::max(0, a.minimum), a.maximum);
        } else {
            ++stretchers;
        }
    }
    const long long leftOver = viewMain - fixedTotal;
    // With a view of 101, a gap of 5, one child fixed at 30 and two stretchers, 61 is left over:
    // the share is 30 and the remainder 1. The children then lie at 0 to 30, 35 to 65 and 70 to
    // 101.
    const long long share = stretchers > 0 && leftOver > 0 ? leftOver / stretchers : 0;
    long long remainder = stretchers > 0 && leftOver > 0 ? leftOver - share * stretchers : 0;

    // Second pass: place the stacked children.
    long long cursor = static_cast<long long>(vertical ? area.top : area.left) -
                       (vertical ? scroll.cy : scroll.cx);
    // Scrolling moves the content the other way: in a vertical layout, area.left 10 with scroll.cx
    // 40 starts at -30.
    const long long crossStart = static_cast<long long>(vertical ? area.left : area.top) -
                                 (vertical ? scroll.cx : scroll.cy);
    long long used = 0, widestCross = 0;
    int placed = 0, stretchersLeft = stretchers;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const BoxChild& child = children[i];
        if (!child.visible || child.floating)
            continue;
        const Axis a = mainAxis(child);
        const Axis c = crossAxis(child);
        if (placed++ > 0) {
            cursor += padding;
            used += padding;
        }
        long long length;
        if (a.fixed > 0) {
            length = Clamp(a.fixed, std::max(0, a.minimum), a.maximum);
        } else {
            long long wanted = share;
            if (--stretchersLeft == 0)
                wanted += remainder; // the last stretcher takes the odd pixels
            length = Clamp(wanted, std::max(0, a.minimum), a.maximum);
        }
        cursor += std::max(0, a.before);
        // Without a fixed size the child fills the view less its padding: 200 with 10 on both
        // sides gives 180. In a view too small for the padding, the clamp raises the negative rest
        // to the minimum.
        const long long crossLength =
            c.fixed > 0 ? Clamp(c.fixed, std::max(0, c.minimum), c.maximum)
                        : Clamp(viewCross - std::max(0, c.before) - std::max(0, c.after),
                                std::max(0, c.minimum), c.maximum);
        const long long crossPos = crossStart + std::max(0, c.before);
        UiRect rect;
        if (vertical)
            rect =
                UiRect{ClampCoordinate(crossPos), ClampCoordinate(cursor),
                       ClampCoordinate(crossPos + crossLength), ClampCoordinate(cursor + length)};
        else
            rect =
                UiRect{ClampCoordinate(cursor), ClampCoordinate(crossPos),
                       ClampCoordinate(cursor + length), ClampCoordinate(crossPos + crossLength)};
        result.rects[i] = rect;
        cursor += length + std::max(0, a.after);
        // A stretcher counts with its minimum: the content needs no more than that.
        used += std::max(0, a.before) + std::max(0, a.after) +
                (a.fixed > 0 ? length : std::max(0, a.minimum));
        widestCross =
            std::max(widestCross, crossLength + std::max(0, c.before) + std::max(0, c.after));
    }

    // Floating children sit at their own rectangle against the container's corner.
    for (std::size_t i = 0; i < children.size(); ++i) {
        const BoxChild& child = children[i];
        if (!child.visible || !child.floating)
            continue;
        // Measured from the origin rather than the area, so the inset does not move floating
        // children, but scrolling does.
        const long long left = static_cast<long long>(originX) + child.floatPos.left - scroll.cx;
        const long long top = static_cast<long long>(originY) + child.floatPos.top - scroll.cy;
        // A rectangle without a positive width gives only the position, and the fixed width is
        // used: left 10, right 0 and fixedWidth 50 span 10 to 60. Height works the same way.
        const long long width = child.floatPos.right > child.floatPos.left
                                    ? child.floatPos.right - child.floatPos.left
                                    : std::max(0, child.fixedWidth);
        const long long height = child.floatPos.bottom > child.floatPos.top
                                     ? child.floatPos.bottom - child.floatPos.top
                                     : std::max(0, child.fixedHeight);
        result.rects[i] = UiRect{ClampCoordinate(left), ClampCoordinate(top),
                                 ClampCoordinate(left + width), ClampCoordinate(top + height)};
    }

    const int requiredMain = ClampCoordinate(used);
    const int requiredCross = ClampCoordinate(widestCross);
    result.requiredHeight = vertical ? requiredMain : requiredCross;
    result.requiredWidth = vertical ? requiredCross : requiredMain;
    return result;
}

int ScrollRange(int required, int view)
{
    // Content of 300 in a view of 200 can scroll by 100; a negative view counts as 0.
    return required > view ? required - std::max(0, view) : 0;
}

int ClampScrollPos(int position, int range)
{
    // Pulls a position back when the range has shrunk: 150 in a range of 100 becomes 100.
    return std::min(std::max(position, 0), std::max(range, 0));
}
