/*
 * Checks the arithmetic of the box layout on plain rectangles, without a window. Small builders
 * make the children, LayoutBox places them, and the tests compare the rectangles, which come back
 * in the order of the children, with sums worked out by hand. Required sizes feed ScrollRange, and
 * scroll offsets go back into the layout, so stacking and scrolling are tested together.
 */
#include "BoxLayout.h"

#include <gtest/gtest.h>

namespace {

// A size of 0 means not fixed: across the stacking direction such a child fills the area, along it
// the child stretches.
BoxChild Fixed(int width, int height)
{
    BoxChild child;
    child.fixedWidth = width;
    child.fixedHeight = height;
    return child;
}

BoxChild Stretch()
{
    return BoxChild{};
}

// Uses the area's own corner as the origin for floating children, which matters only when a test
// has some.
BoxLayoutResult Vertical(const UiRect& area, int childPadding,
                         const std::vector<BoxChild>& children, UiSize scroll = {})
{
    return LayoutBox(BoxDirection::Vertical, area, area.left, area.top, childPadding, children,
                     scroll);
}

} // namespace

TEST(BoxLayout, FixedChildrenStackAndStretchersShareTheRest)
{
    // 300 high: 50 + 10 gap + stretch + 10 gap + 30 + 10 gap + stretch → 190 for two stretchers.
    const BoxLayoutResult r =
        Vertical({0, 0, 200, 300}, 10, {Fixed(0, 50), Stretch(), Fixed(80, 30), Stretch()});
    EXPECT_EQ((UiRect{0, 0, 200, 50}), r.rects[0]);
    // Each stretcher gets 190 / 2 = 95, so this one runs from 60 to 155.
    EXPECT_EQ((UiRect{0, 60, 200, 155}), r.rects[1]);
    EXPECT_EQ((UiRect{0, 165, 80, 195}), r.rects[2]);
    EXPECT_EQ((UiRect{0, 205, 200, 300}), r.rects[3]);
    EXPECT_EQ(110, r.requiredHeight); // stretchers need nothing: no overflow
}

TEST(BoxLayout, OddPixelsGoToTheLastStretcher)
{
    // 101 / 3 is 33 with 2 left over, which makes the last one 35 and fills the area exactly.
    const BoxLayoutResult r = Vertical({0, 0, 10, 101}, 0, {Stretch(), Stretch(), Stretch()});
    EXPECT_EQ(33, r.rects[0].Height());
    EXPECT_EQ(33, r.rects[1].Height());
    EXPECT_EQ(35, r.rects[2].Height());
    EXPECT_EQ(101, r.rects[2].bottom);
}

TEST(BoxLayout, PaddingMinimumAndMaximum)
{
    BoxChild padded = Fixed(0, 40);
    // Padding is left, top, right, bottom. The child starts at 10 + 3 = 13 and ends at 53, and its
    // bottom padding puts the next child at 55.
    padded.padding = UiRect{5, 3, 7, 2};
    BoxChild bounded = Stretch();
    bounded.minHeight = 20;
    bounded.maxHeight = 60;
    bounded.maxWidth = 50;
    const BoxLayoutResult r = Vertical({10, 10, 110, 410}, 0, {padded, bounded});
    EXPECT_EQ((UiRect{15, 13, 103, 53}), r.rects[0]);
    // 355 pixels are left, but the maximum cuts the height to 60 and the width to 50.
    EXPECT_EQ((UiRect{10, 55, 60, 115}), r.rects[1]);
}

TEST(BoxLayout, OverflowGivesStretchersTheirMinimumAndAScrollRange)
{
    std::vector<BoxChild> rows(10, Fixed(0, 50));
    BoxChild stretcher = Stretch();
    stretcher.minHeight = 15;
    rows.push_back(stretcher);
    const BoxLayoutResult r = Vertical({0, 0, 100, 200}, 5, rows);
    // 500 + 15 + 50 = 565, which exceeds the 200 high view by the 365 expected below.
    EXPECT_EQ(10 * 50 + 15 + 10 * 5, r.requiredHeight);
    EXPECT_EQ(15, r.rects[10].Height());
    EXPECT_EQ(365, ScrollRange(r.requiredHeight, 200));

    const BoxLayoutResult scrolled = Vertical({0, 0, 100, 200}, 5, rows, UiSize{0, 120});
    EXPECT_EQ(-120, scrolled.rects[0].top);
    // Two rows with their gaps take 110, so scrolling by 120 puts the third at -10, partly above
    // the view.
    EXPECT_EQ(55 * 2 - 120, scrolled.rects[2].top);
}

TEST(BoxLayout, HiddenChildrenTakeNoRoom)
{
    BoxChild hidden = Fixed(0, 500);
    hidden.visible = false;
    // The hidden child loses its gap as well as its height: 20 + 10 + 20 = 50. It keeps an empty
    // entry in the results, so indexes still match the children.
    const BoxLayoutResult r = Vertical({0, 0, 100, 100}, 10, {Fixed(0, 20), hidden, Fixed(0, 20)});
    EXPECT_TRUE(r.rects[1].IsEmpty());
    EXPECT_EQ(30, r.rects[2].top);
    EXPECT_EQ(50, r.requiredHeight);
}

TEST(BoxLayout, FloatingChildrenSitAtTheirOwnRectangle)
{
    BoxChild floating;
    floating.floating = true;
    // Relative to the origin (100, 200) passed below, not to the inset area: left 160 becomes 260.
    floating.floatPos = UiRect{160, 7, 195, 30};
    BoxChild sized;
    sized.floating = true;
    // With right and bottom 0 the fixed size applies: 120 + 70 = 190 and 228 + 30 = 258.
    sized.floatPos = UiRect{20, 28, 0, 0};
    sized.fixedWidth = 70;
    sized.fixedHeight = 30;
    const BoxLayoutResult r = LayoutBox(BoxDirection::Horizontal, {105, 205, 395, 295}, 100, 200, 0,
                                        {floating, Fixed(50, 0), sized}, UiSize{});
    EXPECT_EQ((UiRect{260, 207, 295, 230}), r.rects[0]);
    EXPECT_EQ((UiRect{105, 205, 155, 295}), r.rects[1]); // stacked children ignore floating ones
    EXPECT_EQ((UiRect{120, 228, 190, 258}), r.rects[2]);
    EXPECT_EQ(50, r.requiredWidth);
}

TEST(BoxLayout, HorizontalStacksAcross)
{
    const BoxLayoutResult r = LayoutBox(BoxDirection::Horizontal, {0, 0, 300, 40}, 0, 0, 4,
                                        {Fixed(100, 0), Stretch(), Fixed(50, 20)}, UiSize{});
    EXPECT_EQ((UiRect{0, 0, 100, 40}), r.rects[0]);
    // 300 - 100 - 50 - 2 * 4 = 142, so it spans 104 to 246.
    EXPECT_EQ((UiRect{104, 0, 246, 40}), r.rects[1]);
    EXPECT_EQ((UiRect{250, 0, 300, 20}), r.rects[2]);
}

TEST(BoxLayout, AbsurdSizesStayWithinBounds)
{
    // The plain sum of these heights and gaps would be far beyond the limit; the layout must hold
    // every edge and the required height within kMaxCoordinate, even when scrolled by the maximum.
    std::vector<BoxChild> huge(20000, Fixed(kMaxCoordinate, kMaxCoordinate));
    const BoxLayoutResult r = Vertical({0, 0, kMaxCoordinate, kMaxCoordinate}, kMaxCoordinate, huge,
                                       UiSize{kMaxCoordinate, kMaxCoordinate});
    EXPECT_EQ(kMaxCoordinate, r.requiredHeight);
    for (const UiRect& rect : r.rects) {
        EXPECT_LE(rect.bottom, kMaxCoordinate);
        EXPECT_GE(rect.top, -kMaxCoordinate);
    }
    // Negative areas, gaps and sizes must not yield a stretcher of negative height.
    const BoxLayoutResult negative = Vertical({0, 0, -50, -50}, -5, {Fixed(-10, -10), Stretch()});
    EXPECT_GE(negative.rects[1].Height(), 0);
}

TEST(BoxLayout, ScrollPositionsStayInRange)
{
    // Content smaller than the view gives 0, not -100.
    EXPECT_EQ(0, ScrollRange(100, 200));
    EXPECT_EQ(100, ScrollRange(300, 200));
    EXPECT_EQ(0, ClampScrollPos(-5, 100));
    EXPECT_EQ(100, ClampScrollPos(150, 100));
    EXPECT_EQ(40, ClampScrollPos(40, 100));
    // With no range, an old position falls back to 0.
    EXPECT_EQ(0, ClampScrollPos(40, 0));
}
