#pragma once

// JPEG pictures decoded straight to the small size they are drawn at: libjpeg's scaled inverse DCT
// does most of the shrinking while decoding (a 1080p screenshot at 1/8 costs a few milliseconds),
// an area average does the rest.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Rows top to bottom, 4 bytes a pixel in the order blue, green, red, alpha (always 255), no
// padding between rows.
struct BgraPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Larger pictures (width x height, as the file states them) are refused before anything is
// allocated: 67 million pixels, an 8192 x 8192 picture; screenshots of an 8K screen are 33 million.
constexpr std::uint64_t kMaxJpegPixels = 8192ull * 8192ull;

// Decodes a JPEG picture to exactly `width` x `height` pixels, stretched as the picture is drawn
// into a box of that size (the aspect ratio is not kept; the caller chooses the box). Grey, RGB,
// YCbCr, CMYK and YCCK pictures (Adobe's inverted CMYK when the file carries Adobe's marker),
// baseline, progressive and arithmetic coded. Orientation tags are ignored: pictures come out as
// stored. A file cut short after its header gives a picture whose missing part is grey; a file
// cut inside its header, anything that is not a JPEG, a picture with more than `maxPixels`
// pixels, a target of more than `maxPixels` pixels or a size that is not positive give nothing.
std::optional<BgraPicture> DecodeJpegToSize(std::string_view bytes, int width, int height,
                                            std::uint64_t maxPixels = kMaxJpegPixels);
