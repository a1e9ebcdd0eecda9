/*
 * Pins down how lengths, points and rectangles move between layout units and device pixels, with
 * 96 dots per inch as one to one. The rounding of a single length comes first because it decides
 * where rectangle edges land, and hit testing and repainting must then agree with those edges.
 * Line thickness and the choice and naming of scaled art follow. No state passes from one test to
 * the next.
 */
#include "DpiScale.h"

#include <gtest/gtest.h>

#include <array>

TEST(DpiScale, LengthsRoundToNearestWithHalvesAwayFromZero)
{
    // At 144, a length of 3 is 4.5 pixels and becomes 5, and -3 becomes -5; at 72, 3 is 2.25
    // pixels and becomes 2.
    struct Case {
        int dpi, layout, device;
    } cases[] = {
        {96, 7, 7},  {96, -7, -7}, {144, 1, 2},   {144, 3, 5},   {144, -3, -5},  {144, 400, 600},
        {120, 1, 1}, {120, 2, 3},  {120, 10, 13}, {192, 13, 26}, {192, -5, -10}, {168, 3, 5},
        {72, 3, 2},  {72, -3, -2}, {0, 9, 9},     {5000, 9, 9}, // absurd densities fall back to 96
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.device, DpiScale(c.dpi).ToDevice(c.layout)) << c.dpi << " " << c.layout;
}

TEST(DpiScale, LayoutToDeviceToLayoutGivesBackTheLengthAtEveryEnlargement)
{
    // Densities below 96 cannot hold this: at 72 the lengths 2 (1.5) and 3 (2.25) both become 2
    // pixels, so neither can be told from the other.
    for (int dpi : {96, 108, 120, 144, 168, 192, 240, 288}) {
        const DpiScale scale(dpi);
        for (int v = -1200; v <= 1200; ++v)
            ASSERT_EQ(v, scale.ToLayout(scale.ToDevice(v))) << dpi << " " << v;
    }
}

TEST(DpiScale, APixelHitsTheSameRectangleInBothUnits)
{
    // Hit testing converts the point, painting converts the rectangle: they must agree on every
    // pixel, including the odd ones at 150 % and 125 %.
    const UiRect controls[] = {{0, 0, 1, 1}, {3, 5, 4, 9}, {10, 10, 31, 17}, {-7, -3, 2, 2}};
    for (int dpi : {72, 96, 120, 144, 192}) {
        const DpiScale scale(dpi);
        for (const UiRect& control : controls) {
            const UiRect device = scale.ToDevice(control);
            for (int x = -20; x < 70; ++x) {
                const bool inDevice = x >= device.left && x < device.right;
                // Rounding to the nearest unit would fail: at 144 the control from 3 to 4 covers
                // pixel 5 alone, yet pixel 4 is 2.67 units and would round to 3.
                const int layout = scale.PointToLayout(x);
                const bool inLayout = layout >= control.left && layout < control.right;
                ASSERT_EQ(inDevice, inLayout) << dpi << " pixel " << x;
            }
        }
    }
}

TEST(DpiScale, NeighboursStayNeighboursAndRepaintCoversEveryPixel)
{
    const DpiScale scale(144);
    // Edges are scaled, not widths: the shared edge 3 becomes 5 in both rectangles, leaving no gap
    // or overlap.
    const UiRect left{0, 0, 3, 5}, right{3, 0, 8, 5};
    EXPECT_EQ(scale.ToDevice(left).right, scale.ToDevice(right).left);
    EXPECT_EQ((UiRect{0, 0, 5, 8}), scale.ToDevice(left));

    // A device area of one pixel inside a unit repaints that whole unit.
    EXPECT_EQ((UiRect{1, 1, 2, 2}), scale.CoverInLayout(UiRect{2, 2, 3, 3}));
    const UiRect area{7, 1, 20, 11};
    const UiRect covered = scale.ToDevice(scale.CoverInLayout(area));
    // The cover may exceed the area but not fall short: a left edge of 5 would scale to 8 and miss
    // column 7.
    EXPECT_LE(covered.left, area.left);
    EXPECT_LE(covered.top, area.top);
    EXPECT_GE(covered.right, area.right);
    EXPECT_GE(covered.bottom, area.bottom);
    // Rounding outwards must not give an area without width a unit to repaint.
    EXPECT_TRUE(scale.CoverInLayout(UiRect{4, 4, 4, 9}).IsEmpty());
}

TEST(DpiScale, ThinLinesStayVisible)
{
    EXPECT_EQ(1, DpiScale(72).Thickness(1));
    EXPECT_EQ(2, DpiScale(144).Thickness(1));
    EXPECT_EQ(0, DpiScale(192).Thickness(0));
    EXPECT_EQ(4, DpiScale(192).Thickness(2));
}

TEST(DpiScale, ArtComesFromTheNearestScaleFirst)
{
    // Ties go to the larger scale: 168 is 175 %, 25 away from both 150 and 200. The other scales
    // stay in the list as fallbacks.
    struct Case {
        int dpi;
        std::array<int, 3> order;
    } cases[] = {
        {96, {100, 150, 200}},  {72, {100, 150, 200}},  {120, {150, 100, 200}}, // halfway: larger
        {144, {150, 200, 100}}, {168, {200, 150, 100}}, {192, {200, 150, 100}},
        {288, {200, 150, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.order, DpiScale(c.dpi).ArtPercents()) << c.dpi;
}

TEST(DpiScale, ArtVariantNamesCarryTheScaleBeforeTheExtension)
{
    // Only a dot after the last slash starts an extension, so the one in "a.b" must not attract
    // the suffix.
    struct Case {
        const char* name;
        int percent;
        const char* expected;
    } cases[] = {
        {"btn.png", 100, "btn.png"},
        {"btn.png", 200, "btn@2x.png"},
        {"btn.png", 150, "btn@1.5x.png"},
        {"images/a.b/c.jpg", 200, "images/a.b/c@2x.jpg"},
        {"images/a.b/noext", 150, "images/a.b/noext@1.5x"},
        {"noext", 200, "noext@2x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ArtVariantName(c.name, c.percent)) << c.name;
}
