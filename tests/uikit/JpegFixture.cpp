/*
 * Compresses a painted picture into JPEG bytes in memory. The painter is called for each pixel,
 * row by row from the top, and fills one row buffer that libjpeg consumes before the next row is
 * painted. The chosen storage fixes how many bytes a pixel has, and the painter must write exactly
 * that many. The libjpeg calls depend on their order: defaults first, then the settings that
 * override them, then start, extra marker, rows and finish.
 */
#include "JpegFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// An EXIF block: "Exif", a big-endian TIFF header and one entry, orientation = 6.
const char kRotatedExif[] = "Exif\0\0"
                            "MM\0\x2A\0\0\0\x08"                 // byte order, magic, entries at 8
                            "\0\x01"                             // one entry
                            "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0" // 0x0112, a short, 1 of them: 6
                            "\0\0\0\0";                          // no further entries

} // namespace

JpegPainter HalvesPainter(int width, std::vector<std::uint8_t> left,
                          std::vector<std::uint8_t> right)
{
    // Captures by value because the painter outlives this call's arguments. With a width of 1,
    // width / 2 is 0 and the only pixel takes the right colour.
    return [=](int x, int, std::uint8_t* pixel) {
        const std::vector<std::uint8_t>& colour = x < width / 2 ? left : right;
        std::copy(colour.begin(), colour.end(), pixel);
    };
}

std::string MakeJpeg(int width, int height, const JpegPainter& paint,
                     const JpegFixtureOptions& options)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // Must be set before jpeg_create_compress, which already reports errors through it. The
    // standard handler ends the process on a fatal error, so no failure returns to the caller.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself and leaves it to the caller
    // to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    switch (options.storage) {
    case JpegStorage::Colour:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        break;
    case JpegStorage::Grey:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        break;
    default:
        // The three CMYK storages take the same four-byte input and part ways only after the
        // defaults are set.
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        break;
    }
    // Reads in_color_space, so it follows the switch; it also resets quality, stored colour space
    // and marker flags, so those are set after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (options.storage == JpegStorage::AdobeYcck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    if (options.storage == JpegStorage::PlainCmyk)
        info.write_Adobe_marker = FALSE;
    // The scan script depends on the components and the stored colour space, so it is built once
    // both are final.
    if (options.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Extra markers are accepted only between the start and the first row. The - 1 drops the
    // literal's own terminator.
    if (options.rotatedExif)
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(kRotatedExif),
                          sizeof kRotatedExif - 1);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * info.input_components);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x)
            paint(x, static_cast<int>(info.next_scanline),
                  &row[static_cast<std::size_t>(x) * info.input_components]);
        JSAMPROW rows[] = {row.data()};
        // Advances next_scanline, which ends the loop and tells the painter its y.
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size are final only after jpeg_finish_compress. The explicit size keeps the zero
    // bytes within the data.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}
