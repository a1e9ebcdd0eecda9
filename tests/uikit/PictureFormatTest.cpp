// Pictures are told apart by their first bytes: only PNG, JPEG, BMP and GIF are ever decoded.
#include "PictureFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A bitmap file's first 18 bytes with the given size of the header after the file header.
std::string BitmapStart(unsigned char headerSize)
{
    std::string start("BM\x36\x00\x0C\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14);
    return start + std::string(1, static_cast<char>(headerSize)) + std::string(3, '\0');
}

} // namespace

TEST(PictureFormat, OnlyTheFourFormatsByTheirFirstBytes)
{
    const struct {
        std::string bytes;
        PictureFormat format;
    } cases[] = {
        {std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), PictureFormat::Png},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF", PictureFormat::Jpeg},
        {"\xFF\xD8\xFF", PictureFormat::Jpeg},
        {"GIF89a\x01\0\x01\0", PictureFormat::Gif},
        {"GIF87a", PictureFormat::Gif},
        {BitmapStart(40), PictureFormat::Bmp},
        {BitmapStart(124), PictureFormat::Bmp},
        {BitmapStart(12), PictureFormat::Bmp},
        // TIFF (either byte order), which the system would decode too.
        {std::string("II*\0\x08\0\0\0", 8), PictureFormat::None},
        {std::string("MM\0*\0\0\0\x08", 8), PictureFormat::None},
        // An icon, a metafile, a text starting with "BM", a cut-off signature, nothing.
        {std::string("\0\0\1\0\1\0", 6), PictureFormat::None},
        {std::string("\xD7\xCD\xC6\x9A\0\0", 6), PictureFormat::None},
        {"BMW service record, 2019", PictureFormat::None},
        {BitmapStart(41), PictureFormat::None},
        {BitmapStart(40).substr(0, 17), PictureFormat::None},
        {"\x89PNG\r\n\x1A", PictureFormat::None},
        {"\xFF\xD8", PictureFormat::None},
        {"GIF88a", PictureFormat::None},
        {"", PictureFormat::None},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].format, PictureFormatOf(cases[i].bytes)) << "case " << i;
}
