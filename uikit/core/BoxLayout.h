#pragma once

// Arithmetic of the stacking layouts: where each child of a vertical or horizontal layout goes,
// and how much room the children need (the scroll range is what exceeds the view). Kept free of
// any window so that it can be tested and fuzzed directly.

#include "AttributeValues.h"

#include <vector>

struct BoxChild {
    bool visible = true;
    bool floating = false;
    UiRect floatPos;     // floating children: rectangle relative to the container's top-left
    int fixedWidth = 0;  // 0: vertical layouts give the full width, horizontal ones a share
    int fixedHeight = 0; // 0: horizontal layouts give the full height, vertical ones a share
    int minWidth = 0;
    int maxWidth = kMaxCoordinate;
    int minHeight = 0;
    int maxHeight = kMaxCoordinate;
    UiRect padding; // room kept free around the child
};

enum class BoxDirection { Vertical, Horizontal };

struct BoxLayoutResult {
    std::vector<UiRect> rects; // per child in order; hidden children get an empty rectangle
    int requiredWidth = 0;     // room the stacked children need, inset not included
    int requiredHeight = 0;
};

// `area` is the container's rectangle less its inset (and less any visible scroll bar);
// `origin` is the container's own top-left, which floating children are placed against.
// Stretching children share what the fixed ones leave over; when nothing is left over they get
// their minimum and the content overflows by the difference, which scrolling can show.
BoxLayoutResult LayoutBox(BoxDirection direction, const UiRect& area, int originX, int originY,
                          int childPadding, const std::vector<BoxChild>& children, UiSize scroll);

// The scroll range for content of `required` length in a view of `view`, and a position kept
// within it.
int ScrollRange(int required, int view);
int ClampScrollPos(int position, int range);
