/*
 * Pins down how attribute strings from layouts become numbers, rectangles, colours, flags, image
 * descriptors and alignments. Each parser returns whether the text was valid and writes its result
 * through a reference. The tests feed it accepted spellings, limits and malformed text, and for
 * rectangles and images they also check that a failed parse leaves the caller's value alone.
 */
#include "AttributeValues.h"

#include <gtest/gtest.h>

TEST(AttributeValues, Integers)
{
    // Blanks around a number and a leading sign are accepted, units, fractions and hex are not.
    // Numbers too large for the range succeed and are clamped to kMaxCoordinate on either side.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"12", true, 12},
        {" -3 ", true, -3},
        {"+7", true, 7},
        {"0", true, 0},
        {"99999999999999999999", true, kMaxCoordinate},
        {"-99999999999", true, -kMaxCoordinate},
        {"", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {"12px", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        // The text is appended to the message because a failure inside the loop would otherwise
        // not tell which case it was.
        EXPECT_EQ(c.ok, ParseInt(c.text, value)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
}

TEST(AttributeValues, RectanglesAndSizes)
{
    UiRect rect;
    EXPECT_TRUE(ParseRect("1,2,3,4", rect));
    EXPECT_EQ((UiRect{1, 2, 3, 4}), rect);
    EXPECT_TRUE(ParseRect(" 10 , -20,30 ,40 ", rect));
    EXPECT_EQ((UiRect{10, -20, 30, 40}), rect);
    // Two numbers are a valid rectangle; the missing right and bottom become 0.
    EXPECT_TRUE(ParseRect("5,6", rect));
    EXPECT_EQ((UiRect{5, 6, 0, 0}), rect);
    for (const char* bad : {"1,2,3,4,5", "a,b,c,d", "1,,3,4", ""}) {
        // Refilled with a marker before each bad text, so a partial write such as the 1 of
        // "1,,3,4" would show.
        rect = UiRect{9, 9, 9, 9};
        EXPECT_FALSE(ParseRect(bad, rect)) << bad;
        EXPECT_EQ((UiRect{9, 9, 9, 9}), rect) << bad;
    }
    UiSize size;
    EXPECT_TRUE(ParseSize("400,300", size));
    EXPECT_EQ((UiSize{400, 300}), size);
    EXPECT_TRUE(ParseSize("4000000000,1", size));
    EXPECT_EQ((UiSize{kMaxCoordinate, 1}), size);
    // Unlike a rectangle, a size needs exactly two numbers.
    EXPECT_FALSE(ParseSize("400", size));
    EXPECT_FALSE(ParseSize("1,2,3", size));
}

TEST(AttributeValues, Colours)
{
    // Six digits after # get alpha FF, but after 0x the value is taken as it stands: 0xCEAF80 has
    // alpha 00.
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t argb;
    } cases[] = {
        {"#FF102030", true, 0xFF102030},
        {"#102030", true, 0xFF102030},
        {"#80ffffff", true, 0x80FFFFFF},
        {"0xCEAF80", true, 0x00CEAF80},
        {"0XFF000000", true, 0xFF000000},
        {"#12345", false, 0},
        {"#GG0000", false, 0},
        {"red", false, 0},
        {"", false, 0},
        {"#", false, 0},
        {"0x", false, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t argb = 0;
        EXPECT_EQ(c.ok, ParseColor(c.text, argb)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.argb, argb) << c.text;
        }
    }
}

TEST(AttributeValues, Booleans)
{
    bool value = false;
    EXPECT_TRUE(ParseBool("TRUE", value));
    EXPECT_TRUE(value);
    EXPECT_TRUE(ParseBool("0", value));
    EXPECT_FALSE(value);
    EXPECT_FALSE(ParseBool("yes", value));
}

TEST(AttributeValues, ImageDescriptors)
{
    ImageDescriptor image;
    // Text without attributes is a file name as a whole, and fade defaults to 255.
    EXPECT_TRUE(ParseImageDescriptor("gw2-闹钟开启.png", image));
    EXPECT_EQ("gw2-闹钟开启.png", image.file);
    EXPECT_FALSE(image.hasSource);
    EXPECT_EQ(255, image.fade);

    // Either kind of quote works, the unknown hint is ignored, and fade 300 is limited to 255.
    EXPECT_TRUE(ParseImageDescriptor(
        "file='btn.png' source='0,0,80,24' dest=\"2,2,78,22\" corner='4,4,4,4' fade='300' hint='x'",
        image));
    EXPECT_EQ("btn.png", image.file);
    EXPECT_TRUE(image.hasSource);
    EXPECT_EQ((UiRect{0, 0, 80, 24}), image.source);
    EXPECT_TRUE(image.hasDest);
    EXPECT_EQ((UiRect{2, 2, 78, 22}), image.dest);
    EXPECT_EQ((UiRect{4, 4, 4, 4}), image.corner);
    EXPECT_EQ(255, image.fade);

    // Backslashes and blanks inside the quotes are kept literally.
    EXPECT_TRUE(ParseImageDescriptor("file='C:\\Users\\me\\Pictures\\Quill\\a b.jpg'", image));
    EXPECT_EQ("C:\\Users\\me\\Pictures\\Quill\\a b.jpg", image.file);

    // The same object is reused, so this also shows that an empty descriptor clears the file left
    // by the previous parse.
    EXPECT_TRUE(ParseImageDescriptor("", image));
    EXPECT_TRUE(image.IsEmpty());

    for (const char* bad :
         {"file='unterminated", "file=noquotes", "source='1,2' =", "fade='x' file='a'"}) {
        // In the last bad text the file attribute itself is valid; "kept" must survive because the
        // fade before it is not a number.
        image.file = "kept";
        EXPECT_FALSE(ParseImageDescriptor(bad, image)) << bad;
        EXPECT_EQ("kept", image.file) << bad;
    }
}

TEST(AttributeValues, Alignment)
{
    HorizontalAlign h = HorizontalAlign::Left;
    // Keywords match in any case; "vcenter" and "Center" are the names for the middle, "middle" is
    // not.
    EXPECT_TRUE(ParseHorizontalAlign("Center", h));
    EXPECT_EQ(HorizontalAlign::Center, h);
    EXPECT_FALSE(ParseHorizontalAlign("middle", h));
    VerticalAlign v = VerticalAlign::Top;
    EXPECT_TRUE(ParseVerticalAlign("vcenter", v));
    EXPECT_EQ(VerticalAlign::Center, v);
    EXPECT_TRUE(ParseVerticalAlign("bottom", v));
    EXPECT_EQ(VerticalAlign::Bottom, v);
}
