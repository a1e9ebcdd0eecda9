// The skin's pictures come at three scales: for every picture the archive holds a copy at 1.5
// and at 2 times its size, drawn from the same art.

#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The archive is looked for beside the running test program on Windows, and elsewhere in the bin
// folder fixed when the tests are compiled.
std::filesystem::path InstalledArchive()
{
#ifdef _WIN32
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return std::filesystem::path(exe).parent_path() / "skin" / "OrvaneUI.ui";
#else
    return std::filesystem::path(ORVANE_BUILD_BIN) / "skin" / "OrvaneUI.ui";
#endif
}

// Width and height from a PNG's header; false for anything else.
bool PngSize(const std::string& bytes, long& width, long& height)
{
    // The height ends at byte 23, so 24 bytes must be there before anything is read. On false,
    // width and height are left untouched.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // PNG stores numbers high byte first: 0, 0, 1, 44 gives 1 * 256 + 44 = 300.
    auto big = [&](std::size_t at) {
        long v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    width = big(16);
    height = big(20);
    return true;
}

} // namespace

TEST(SkinArtScales, EveryPictureIsPackedAtOneAndAHalfAndTwiceItsSize)
{
    std::ifstream in(InstalledArchive(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(bytes.str())) << "skin/OrvaneUI.ui is missing";

    int pictures = 0;
    for (const std::string& name : archive.Names()) {
        const std::size_t dot = name.rfind('.');
        // Names with an @ are the scaled copies themselves. Without this they would be expected to
        // have scaled copies of their own.
        if (dot == std::string::npos || name.find('@') != std::string::npos)
            continue;
        const std::string stem = name.substr(0, dot), extension = name.substr(dot);
        if (extension != ".png" && extension != ".jpg")
            continue;
        ++pictures;
        std::string base;
        ASSERT_TRUE(archive.Read(name, base));
        for (const auto& [suffix, factor] : {std::pair<const char*, double>{"@1.5x", 1.5},
                                             std::pair<const char*, double>{"@2x", 2.0}}) {
            const std::string variant = stem + suffix + extension;
            std::string scaled;
            ASSERT_TRUE(archive.Read(variant, scaled)) << variant;
            long w = 0, h = 0, sw = 0, sh = 0;
            if (extension == ".png") {
                ASSERT_TRUE(PngSize(base, w, h)) << name;
                ASSERT_TRUE(PngSize(scaled, sw, sh)) << variant;
                // One pixel of tolerance leaves the rounding open: a width of 25 at 1.5 is 37.5,
                // and both 37 and 38 pass.
                EXPECT_LE(std::fabs(sw - w * factor), 1.0) << variant << " width " << sw;
                EXPECT_LE(std::fabs(sh - h * factor), 1.0) << variant << " height " << sh;
            } else {
                // For a JPEG only the leading bytes are compared, not its dimensions, because
                // PngSize reads nothing but PNG headers.
                EXPECT_TRUE(scaled.size() > 2 && scaled[0] == '\xFF' && scaled[1] == '\xD8')
                    << variant << " is a JPEG";
            }
        }
    }
    // The loop passes trivially when it finds no pictures, so a minimum count is required.
    EXPECT_GE(pictures, 30) << "the skin's pictures";
}
