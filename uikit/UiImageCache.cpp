#include "UiImageCache.h"

#include "UiImage.h"
#include "UiResources.h"

std::shared_ptr<UiImage> UiImageCache::Get(const std::wstring& name)
{
    auto found = m_images.find(name);
    if (found != m_images.end())
        return found->second;
    std::string bytes;
    std::shared_ptr<UiImage> image;
    // Pictures from disk (screenshots) are shown as thumbnails: keep them small in memory.
    const int maxSide = UiResources::IsAbsolutePath(name) ? 640 : 0;
    if (UiResources::Load(name, bytes))
        image = DecodeImage(bytes, maxSide);
    m_images[name] = image; // a missing picture is remembered too: no retry per paint
    return image;
}
