// JPEG pictures (the game saves its screenshots so) take libjpeg's scaled path into the kit's
// bitmaps; other formats keep GDI+.
#include "JpegFixture.h"
#include "UiImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Halves(int width, int height, std::vector<std::uint8_t> left,
                   std::vector<std::uint8_t> right, const JpegFixtureOptions& options)
{
    return MakeJpeg(width, height, HalvesPainter(width, std::move(left), std::move(right)),
                    options);
}

// Within what JPEG and the 16-bit bitmap (5 bits of red and blue) lose.
bool Near(BYTE expected, BYTE actual)
{
    return std::abs(static_cast<int>(expected) - static_cast<int>(actual)) <= 16;
}

} // namespace

TEST(JpegThumbnails, AJpegComesOutAtTheDrawnSizeInItsColours)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"1080p screenshot", Halves(1920, 1080, {255, 0, 0}, {0, 0, 255}, {})},
        {"progressive", Halves(800, 600, {255, 0, 0}, {0, 0, 255}, {JpegStorage::Colour, true})},
        // Adobe's inverted ink: red is no cyan and no black.
        {"Adobe CMYK",
         Halves(400, 300, {255, 0, 0, 255}, {0, 0, 255, 255}, {JpegStorage::AdobeCmyk})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<UiImage> image = DecodeImageToSize(c.bytes, 210, 140);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(210, image->width);
        EXPECT_EQ(140, image->height);
        ASSERT_EQ(210u, image->bitmap->GetWidth());
        ASSERT_EQ(140u, image->bitmap->GetHeight());
        // No transparency in a JPEG: two bytes a pixel, as for other photographs.
        EXPECT_EQ(PixelFormat16bppRGB565, image->bitmap->GetPixelFormat());
        Gdiplus::Color left, right;
        ASSERT_EQ(Gdiplus::Ok, image->bitmap->GetPixel(20, 70, &left));
        ASSERT_EQ(Gdiplus::Ok, image->bitmap->GetPixel(190, 70, &right));
        EXPECT_TRUE(Near(0xFF, left.GetRed()) && Near(0, left.GetGreen()) &&
                    Near(0, left.GetBlue()))
            << int(left.GetRed()) << "," << int(left.GetGreen()) << "," << int(left.GetBlue());
        EXPECT_TRUE(Near(0, right.GetRed()) && Near(0, right.GetGreen()) &&
                    Near(0xFF, right.GetBlue()))
            << int(right.GetRed()) << "," << int(right.GetGreen()) << "," << int(right.GetBlue());
    }
    // What starts as a JPEG and is none gives nothing; it is not handed to GDI+ again.
    EXPECT_EQ(nullptr, DecodeImageToSize(std::string("\xFF\xD8\xFF") + "not a picture", 210, 140));
}
