#pragma once

// Builds JPEG files in memory for the decoder's tests, with libjpeg's own compressor, so that the
// bytes are what a camera or a game's screenshot writer makes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How the picture is stored.
enum class JpegStorage {
    Colour,    // YCbCr, 2x2 chroma subsampling
    Grey,      // one component
    AdobeCmyk, // CMYK with Adobe's marker; the painter gives Adobe's inverted ink
    PlainCmyk, // CMYK without Adobe's marker; the painter gives ink as is
    AdobeYcck, // inverted CMYK as the painter gives it, stored as YCCK
};

struct JpegFixtureOptions {
    JpegStorage storage = JpegStorage::Colour;
    bool progressive = false;
    // An EXIF block (APP1) whose orientation says "rotate 90 degrees clockwise to show".
    bool rotatedExif = false;
};

// The painter writes one pixel: 3 bytes R, G, B (Colour), 1 byte (Grey) or 4 bytes C, M, Y, K.
using JpegPainter = std::function<void(int x, int y, std::uint8_t* pixel)>;

// Left half one colour, right half the other; a colour is the bytes the storage's painter writes.
JpegPainter HalvesPainter(int width, std::vector<std::uint8_t> left,
                          std::vector<std::uint8_t> right);

std::string MakeJpeg(int width, int height, const JpegPainter& paint,
                     const JpegFixtureOptions& options = {});
