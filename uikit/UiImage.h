#pragma once

// Decoded pictures: GDI+ started once for the process, and PNG, JPEG, BMP or GIF bytes turned into
// premultiplied bitmaps ready to draw.

#include <windows.h>
// The lean windows.h leaves out what GDI+ builds on.
#include <objidl.h>
#include <propidl.h>
// GDI+ needs min and max, which NOMINMAX hides.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
} // namespace Gdiplus
#include <gdiplus.h>

#include <memory>
#include <string>

// One decoded picture, premultiplied for fast drawing.
struct UiImage {
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    int width = 0;
    int height = 0;
};

// Starts GDI+ once for the process; false when it cannot start (then nothing is drawn with it).
bool EnsureGdiplus();

// Decodes PNG, JPEG, BMP or GIF bytes; null for anything else or for absurd dimensions.
// `maxSide` > 0 scales larger pictures down to that length of their longer side.
std::shared_ptr<UiImage> DecodeImage(const std::string& bytes, int maxSide);
// Decodes as DecodeImage and keeps only a copy of exactly `width` x `height` (the size the
// picture is drawn at); null when the size is not positive. JPEG bytes go to our own decoder
// (JpegThumbnail.h), which shrinks while decoding and takes pictures of up to kMaxJpegPixels
// whatever their sides; a JPEG it cannot read gives null.
std::shared_ptr<UiImage> DecodeImageToSize(const std::string& bytes, int width, int height);
