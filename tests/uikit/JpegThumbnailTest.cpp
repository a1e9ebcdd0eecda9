// Screenshots and other JPEG pictures decoded straight to the size they are drawn at.
#include "JpegFixture.h"
#include "JpegThumbnail.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The channels are int so that a failure message prints numbers; std::uint8_t would be streamed as
// characters.
struct Rgb {
    int red;
    int green;
    int blue;
};

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
// Stands both for the mean of black and white (127.5) and for the parts of a cut file that hold no
// data.
constexpr Rgb kGrey{128, 128, 128};

// Reads tightly packed rows, top row first, with four bytes a pixel in the order blue, green, red,
// alpha. At a width of 64, pixel (61, 2) starts at byte (2 * 64 + 61) * 4 = 756. Nothing checks
// the range, so callers first assert the picture's size.
Rgb PixelAt(const BgraPicture& picture, int x, int y)
{
    const std::uint8_t* pixel =
        &picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 4];
    return {pixel[2], pixel[1], pixel[0]};
}

// JPEG is lossy and chroma is subsampled: flat areas come back within a few steps.
::testing::AssertionResult Near(const Rgb& expected, const Rgb& actual)
{
    if (std::abs(expected.red - actual.red) <= 12 &&
        std::abs(expected.green - actual.green) <= 12 &&
        std::abs(expected.blue - actual.blue) <= 12)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << expected.red << "," << expected.green << "," << expected.blue
           << " got " << actual.red << "," << actual.green << "," << actual.blue;
}

using Bytes = std::vector<std::uint8_t>;
const Bytes kRgbRed{255, 0, 0};
const Bytes kRgbBlue{0, 0, 255};
// Adobe's programs store ink inverted: 255 is no ink.
const Bytes kAdobeRed{255, 0, 0, 255};
const Bytes kAdobeBlue{0, 0, 255, 255};
// The bytewise complement of the Adobe values: full magenta and yellow with no cyan or black make
// red.
const Bytes kPlainRed{0, 255, 255, 0};
const Bytes kPlainBlue{255, 255, 0, 0};

// Fits Colour storage only: the painter copies three bytes for each pixel, which would overrun the
// one-byte pixels of a Grey row.
std::string RedBlue(int width, int height, const JpegFixtureOptions& options = {})
{
    return MakeJpeg(width, height, HalvesPainter(width, kRgbRed, kRgbBlue), options);
}

} // namespace

// Runs each storage kind and some extreme shapes through one set of checks. In the 1 x 1 case both
// samples are red although blue is the left colour, because HalvesPainter gives a picture one
// pixel wide its right colour.
TEST(JpegThumbnailTest, EveryKindOfJpegComesOutAtTheAskedSizeInItsColours)
{
    const struct {
        const char* name;
        std::string bytes;
        int width;
        int height;
        Rgb left;
        Rgb right;
    } cases[] = {
        {"1080p screenshot, stretched into a 3:2 tile", RedBlue(1920, 1080), 210, 140, kRed, kBlue},
        {"progressive", RedBlue(640, 480, {JpegStorage::Colour, true}), 100, 75, kRed, kBlue},
        {"grey", MakeJpeg(300, 200, HalvesPainter(300, {0}, {255}), {JpegStorage::Grey}), 30, 20,
         kBlack, kWhite},
        {"progressive grey",
         MakeJpeg(300, 200, HalvesPainter(300, {0}, {255}), {JpegStorage::Grey, true}), 64, 64,
         kBlack, kWhite},
        {"Adobe CMYK",
         MakeJpeg(160, 120, HalvesPainter(160, kAdobeRed, kAdobeBlue), {JpegStorage::AdobeCmyk}),
         40, 30, kRed, kBlue},
        {"CMYK without Adobe's marker",
         MakeJpeg(160, 120, HalvesPainter(160, kPlainRed, kPlainBlue), {JpegStorage::PlainCmyk}),
         40, 30, kRed, kBlue},
        {"YCCK",
         MakeJpeg(160, 120, HalvesPainter(160, kAdobeRed, kAdobeBlue), {JpegStorage::AdobeYcck}),
         40, 30, kRed, kBlue},
        // Shown as stored: turned, the halves would be top and bottom.
        {"EXIF says rotate", RedBlue(320, 160, {JpegStorage::Colour, false, true}), 64, 32, kRed,
         kBlue},
        {"1 x 1, enlarged", MakeJpeg(1, 1, HalvesPainter(1, kRgbBlue, kRgbRed)), 210, 140, kRed,
         kRed},
        {"10000 x 10", RedBlue(10000, 10), 210, 140, kRed, kBlue},
        {"10000 x 10, scaled both ways", RedBlue(10000, 10), 100, 5, kRed, kBlue},
        {"taller than wide", RedBlue(40, 3000), 20, 100, kRed, kBlue},
        {"already the asked size", RedBlue(64, 48), 64, 48, kRed, kBlue},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message. A failed ASSERT leaves the whole test, so the cases
        // after it do not run.
        SCOPED_TRACE(c.name);
        const std::optional<BgraPicture> picture = DecodeJpegToSize(c.bytes, c.width, c.height);
        // These checks come before PixelAt because it reads through the optional and indexes by
        // the picture's width.
        ASSERT_TRUE(picture.has_value());
        ASSERT_EQ(c.width, picture->width);
        ASSERT_EQ(c.height, picture->height);
        ASSERT_EQ(static_cast<std::size_t>(c.width) * c.height * 4, picture->pixels.size());
        // A quarter and three quarters across stay clear of the seam, where scaling and chroma
        // subsampling mix the colours: at a width of 210 the samples are columns 52 and 157 and
        // the seam is at 105.
        EXPECT_TRUE(Near(c.left, PixelAt(*picture, c.width / 4, c.height / 2)));
        EXPECT_TRUE(Near(c.right, PixelAt(*picture, c.width * 3 / 4, c.height / 2)));
        // Byte 3 of each pixel is alpha: a JPEG carries no transparency, so the whole picture must
        // be opaque.
        for (std::size_t i = 3; i < picture->pixels.size(); i += 4)
            ASSERT_EQ(255, picture->pixels[i]);
    }
}

TEST(JpegThumbnailTest, ShrinkingAveragesDetailInsteadOfPickingPixels)
{
    // Stripes of 8 pixels, black and white: 16 times smaller every pixel covers both equally.
    const std::string stripes = MakeJpeg(1600, 64, [](int x, int, std::uint8_t* pixel) {
        // The stripes line up with JPEG's 8 x 8 blocks, so each block is flat and compression adds
        // no ripple. From 1600 to 100 columns, one output pixel spans 16 source pixels, 8 black
        // and 8 white. Their mean is 127.5, while picking a single pixel would give about 0 or
        // 255, far outside Near's tolerance.
        const std::uint8_t level = (x / 8) % 2 == 0 ? 0 : 255;
        pixel[0] = pixel[1] = pixel[2] = level;
    });
    const std::optional<BgraPicture> picture = DecodeJpegToSize(stripes, 100, 4);
    ASSERT_TRUE(picture.has_value());
    for (int x = 0; x < picture->width; ++x) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Near(kGrey, PixelAt(*picture, x, 2)));
    }
}

TEST(JpegThumbnailTest, AFileCutAfterItsHeaderGivesWhatItHolds)
{
    // A baseline file stores the picture top to bottom: cut in half, its lower part is grey.
    const std::string baseline = RedBlue(256, 256);
    // A progressive one holds the whole picture coarsely from its first scan on: cut where the
    // second scan starts.
    const std::string progressive = RedBlue(256, 256, {JpegStorage::Colour, true});
    // FF DA starts a scan. The outer search begins two bytes past the first hit so that it cannot
    // find the same marker again. Compressed data does not imitate a marker, since an FF byte
    // there is followed by a stuffed zero.
    const std::size_t secondScan = progressive.find("\xFF\xDA", progressive.find("\xFF\xDA") + 2);
    ASSERT_NE(std::string::npos, secondScan);
    // Only the bottom right tells the cases apart. The first progressive scan already holds the
    // average of every block, which is enough for two flat halves.
    const struct {
        const char* name;
        std::string bytes;
        Rgb bottomRight;
    } cases[] = {
        {"baseline", baseline.substr(0, baseline.size() / 2), kGrey},
        {"progressive", progressive.substr(0, secondScan), kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<BgraPicture> picture = DecodeJpegToSize(c.bytes, 64, 64);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(64, picture->width);
        EXPECT_EQ(64, picture->height);
        // The picture shrinks four times, so row 2 comes from about source row 8, which both files
        // still hold, and row 61 from about row 244, which the cut baseline file has lost.
        EXPECT_TRUE(Near(kRed, PixelAt(*picture, 2, 2)));
        EXPECT_TRUE(Near(kBlue, PixelAt(*picture, 61, 2)));
        EXPECT_TRUE(Near(c.bottomRight, PixelAt(*picture, 61, 61)));
    }
}

TEST(JpegThumbnailTest, RefusesWhatIsNoPictureOrTooLarge)
{
    const std::string small = RedBlue(100, 100);
    // The frame header (FF C0, length, precision, height, width) claiming 65535 x 65535.
    std::string huge = small;
    // The height starts 5 bytes in, after the marker (2), the length (2) and the precision (1).
    // Replacing four bytes with four overwrites height and width and moves nothing else, so the
    // file differs from a decodable one only in the size it claims.
    const std::size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(std::string::npos, frame);
    huge.replace(frame + 5, 4, "\xFF\xFF\xFF\xFF");
    const struct {
        const char* name;
        std::string bytes;
        int width;
        int height;
        // The limit is inclusive and holds for the source and the target alike. The 100 x 100
        // source is exactly 10000 pixels: it passes at 10000 and fails at 9999. A target of 200 x
        // 51 is 10200 pixels and fails although its source fits.
        std::uint64_t maxPixels;
        bool decodes;
    } cases[] = {
        {"empty", "", 10, 10, kMaxJpegPixels, false},
        {"not a picture", "not a picture", 10, 10, kMaxJpegPixels, false},
        {"a PNG", "\x89PNG\r\n\x1A\n", 10, 10, kMaxJpegPixels, false},
        {"the start marker alone", "\xFF\xD8\xFF", 10, 10, kMaxJpegPixels, false},
        {"cut inside its header", small.substr(0, 100), 10, 10, kMaxJpegPixels, false},
        {"claims 65535 x 65535", huge, 10, 10, kMaxJpegPixels, false},
        {"one pixel over the limit", small, 10, 10, 9999, false},
        {"at the limit", small, 10, 10, 10000, true},
        {"target over the limit", small, 200, 51, 10000, false},
        {"no width", small, 0, 10, kMaxJpegPixels, false},
        {"negative height", small, 10, -1, kMaxJpegPixels, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refusal shows as an empty optional. EXPECT rather than ASSERT lets the remaining cases
        // run after a mismatch.
        EXPECT_EQ(c.decodes, DecodeJpegToSize(c.bytes, c.width, c.height, c.maxPixels).has_value());
    }
}
