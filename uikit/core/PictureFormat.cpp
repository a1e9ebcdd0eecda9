#include "PictureFormat.h"

#include <cstdint>

namespace {

bool StartsWith(const std::string& bytes, const char* signature, std::size_t length)
{
    return bytes.size() >= length && bytes.compare(0, length, signature, length) == 0;
}

std::uint32_t Uint32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// "BM" alone is two letters any text may start with; the size of the header that follows is
// one of the few a bitmap file can have.
bool IsBitmap(const std::string& bytes)
{
    if (!StartsWith(bytes, "BM", 2) || bytes.size() < kPictureSignatureBytes)
        return false;
    switch (Uint32At(bytes, 14)) {
    case 12:  // core header
    case 16:  // short second-generation OS/2 header
    case 40:  // info header
    case 52:  // with RGB masks
    case 56:  // with RGBA masks
    case 64:  // second-generation OS/2 header
    case 108: // version 4
    case 124: // version 5
        return true;
    default:
        return false;
    }
}

} // namespace

PictureFormat PictureFormatOf(const std::string& bytes)
{
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8))
        return PictureFormat::Png;
    if (StartsWith(bytes, "\xFF\xD8\xFF", 3))
        return PictureFormat::Jpeg;
    if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6))
        return PictureFormat::Gif;
    if (IsBitmap(bytes))
        return PictureFormat::Bmp;
    return PictureFormat::None;
}
