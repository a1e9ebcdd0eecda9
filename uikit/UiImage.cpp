#include "UiImage.h"

#include "Handles.h"
#include "JpegThumbnail.h"
#include "PictureFormat.h"

#include <shlwapi.h>

namespace {

// Pictures wider or taller than this are not drawn: they cannot be skin pictures and would cost
// hundreds of megabytes once decoded.
constexpr int kMaxImageSide = 8192;

} // namespace

bool EnsureGdiplus()
{
    // Started once and kept for the process: GDI+ objects may live in any window until exit.
    static const bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

namespace {

std::unique_ptr<Gdiplus::Bitmap> OpenPicture(const std::string& bytes, ComPtr<IStream>& stream)
{
    // The system also decodes TIFF, icons and metafiles, whatever a file's name says; we promise
    // and test four formats only.
    if (PictureFormatOf(bytes) == PictureFormat::None || bytes.size() > 0x7FFFFFFF ||
        !EnsureGdiplus())
        return nullptr;
    *stream.Put() = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                      static_cast<UINT>(bytes.size()));
    if (!stream)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromStream(stream.Get()));
    if (!source || source->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    const int width = static_cast<int>(source->GetWidth());
    const int height = static_cast<int>(source->GetHeight());
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    return source;
}

// A decoded copy of our own at the target size: the source bitmap reads its stream lazily and
// must not outlive it.
std::shared_ptr<UiImage> Redraw(Gdiplus::Bitmap& source, int targetWidth, int targetHeight,
                                Gdiplus::PixelFormat format = PixelFormat32bppPARGB)
{
    auto image = std::make_shared<UiImage>();
    image->bitmap = std::make_unique<Gdiplus::Bitmap>(targetWidth, targetHeight, format);
    if (image->bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    {
        Gdiplus::Graphics graphics(image->bitmap.get());
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        if (graphics.DrawImage(&source, 0, 0, targetWidth, targetHeight) != Gdiplus::Ok)
            return nullptr;
    }
    image->width = targetWidth;
    image->height = targetHeight;
    return image;
}

// A bitmap of the pixels our JPEG decoder made, in the 16-bit format of pictures without
// transparency (GDI+ converts while copying them in).
std::shared_ptr<UiImage> ImageFromPixels(const BgraPicture& picture)
{
    auto image = std::make_shared<UiImage>();
    image->bitmap =
        std::make_unique<Gdiplus::Bitmap>(picture.width, picture.height, PixelFormat16bppRGB565);
    if (image->bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Rect whole(0, 0, picture.width, picture.height);
    Gdiplus::BitmapData data{};
    data.Width = static_cast<UINT>(picture.width);
    data.Height = static_cast<UINT>(picture.height);
    data.Stride = picture.width * 4;
    data.PixelFormat = PixelFormat32bppRGB;
    data.Scan0 = const_cast<std::uint8_t*>(picture.pixels.data());
    if (image->bitmap->LockBits(&whole,
                                Gdiplus::ImageLockModeWrite | Gdiplus::ImageLockModeUserInputBuf,
                                PixelFormat32bppRGB, &data) != Gdiplus::Ok ||
        image->bitmap->UnlockBits(&data) != Gdiplus::Ok)
        return nullptr;
    image->width = picture.width;
    image->height = picture.height;
    return image;
}

} // namespace

std::shared_ptr<UiImage> DecodeImage(const std::string& bytes, int maxSide)
{
    ComPtr<IStream> stream;
    std::unique_ptr<Gdiplus::Bitmap> source = OpenPicture(bytes, stream);
    if (!source)
        return nullptr;
    const int width = static_cast<int>(source->GetWidth());
    const int height = static_cast<int>(source->GetHeight());
    int targetWidth = width, targetHeight = height;
    if (maxSide > 0 && (width > maxSide || height > maxSide)) {
        if (width >= height) {
            targetWidth = maxSide;
            targetHeight =
                std::max(1, static_cast<int>(static_cast<long long>(height) * maxSide / width));
        } else {
            targetHeight = maxSide;
            targetWidth =
                std::max(1, static_cast<int>(static_cast<long long>(width) * maxSide / height));
        }
    }
    return Redraw(*source, targetWidth, targetHeight);
}

std::shared_ptr<UiImage> DecodeImageToSize(const std::string& bytes, int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    if (PictureFormatOf(bytes) == PictureFormat::Jpeg) {
        // Screenshots: libjpeg shrinks while decoding, where GDI+ (and Wine's decoder behind it)
        // decodes every pixel first; a 1080p picture costs milliseconds instead of tens.
        if (!EnsureGdiplus())
            return nullptr;
        const std::optional<BgraPicture> picture = DecodeJpegToSize(bytes, width, height);
        return picture ? ImageFromPixels(*picture) : nullptr;
    }
    ComPtr<IStream> stream;
    std::unique_ptr<Gdiplus::Bitmap> source = OpenPicture(bytes, stream);
    if (!source)
        return nullptr;
    // Photographs (screenshots) have no transparency, and a window may keep hundreds of their
    // thumbnails: two bytes a pixel instead of four, 59 KB for a 210 x 140 tile.
    const bool alpha = Gdiplus::IsAlphaPixelFormat(source->GetPixelFormat()) != FALSE;
    return Redraw(*source, width, height, alpha ? PixelFormat32bppPARGB : PixelFormat16bppRGB565);
}
