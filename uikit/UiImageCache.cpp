#include "UiImageCache.h"

#include "UiImage.h"
#include "UiResources.h"
#include "UiThumbnailDecoder.h"

namespace {

// Pictures from disk decoded without a drawn size are kept at most this long on their longer
// side.
constexpr int kDiskPictureSide = 640;

} // namespace

UiImageCache::UiImageCache() = default;
UiImageCache::~UiImageCache() = default;

std::shared_ptr<UiImage> UiImageCache::Get(const std::wstring& name)
{
    auto found = m_images.find(name);
    if (found != m_images.end())
        return found->second;
    std::string bytes;
    std::shared_ptr<UiImage> image;
    const int maxSide = UiResources::IsAbsolutePath(name) ? kDiskPictureSide : 0;
    if (UiResources::Load(name, bytes))
        image = DecodeImage(bytes, maxSide);
    m_images[name] = image; // a missing picture is remembered too: no retry per paint
    m_pending.erase(name);
    return image;
}

std::shared_ptr<UiImage> UiImageCache::GetForDrawing(const std::wstring& name, int width,
                                                     int height)
{
    if (!UiResources::IsAbsolutePath(name) || width <= 0 || height <= 0)
        return Get(name);
    auto found = m_images.find(name);
    if (found != m_images.end())
        return found->second;
    if (m_decoder) {
        if (m_pending.insert(name).second)
            m_decoder->Request(name, width, height);
        return nullptr;
    }
    std::string bytes;
    std::shared_ptr<UiImage> image;
    if (UiResources::Load(name, bytes))
        image = DecodeImageToSize(bytes, width, height);
    m_images[name] = image;
    return image;
}

bool UiImageCache::IsPending(const std::wstring& name) const
{
    return m_pending.count(name) != 0;
}

void UiImageCache::StartBackgroundDecoding(HWND window, std::shared_ptr<WindowQueue> queue)
{
    // Requests of an earlier decoder are gone with it; they are made again when next drawn.
    m_pending.clear();
    m_decoder = std::make_unique<UiThumbnailDecoder>(
        std::move(queue), [this, window](const std::wstring& path, std::shared_ptr<UiImage> image) {
            if (!m_pending.erase(path))
                return;
            m_images[path] = std::move(image);
            InvalidateRect(window, nullptr, FALSE);
        });
}

void UiImageCache::StopBackgroundDecoding()
{
    m_decoder.reset();
    // What was still waiting is decoded on demand from now on.
    m_pending.clear();
}
