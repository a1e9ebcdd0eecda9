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

UiImageCache::FileStamp UiImageCache::StampOf(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return FileStamp();
    FileStamp stamp;
    stamp.present = true;
    stamp.size = static_cast<ULONGLONG>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    stamp.lastWrite = static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                      data.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

const std::shared_ptr<UiImage>* UiImageCache::Remembered(const std::wstring& name)
{
    const auto found = m_images.find(name);
    if (found == m_images.end())
        return nullptr;
    const auto missed = m_missedFiles.find(name);
    if (missed == m_missedFiles.end() || missed->second == StampOf(name))
        return &found->second;
    m_missedFiles.erase(missed);
    m_images.erase(found);
    return nullptr;
}

void UiImageCache::Remember(const std::wstring& name, std::shared_ptr<UiImage> image,
                            FileStamp stamp)
{
    // Only a miss of a file on disk is looked at again, and only when the file changed.
    if (!image && UiResources::IsAbsolutePath(name))
        m_missedFiles[name] = stamp;
    else
        m_missedFiles.erase(name);
    m_images[name] = std::move(image);
}

std::shared_ptr<UiImage> UiImageCache::Get(const std::wstring& name)
{
    if (const std::shared_ptr<UiImage>* remembered = Remembered(name))
        return *remembered;
    const bool fromDisk = UiResources::IsAbsolutePath(name);
    // Taken before the read: a file written meanwhile then counts as changed.
    const FileStamp stamp = fromDisk ? StampOf(name) : FileStamp();
    std::string bytes;
    std::shared_ptr<UiImage> image;
    if (UiResources::Load(name, bytes))
        image = DecodeImage(bytes, fromDisk ? kDiskPictureSide : 0);
    Remember(name, image, stamp);
    m_pending.erase(name);
    return image;
}

std::shared_ptr<UiImage> UiImageCache::GetForDrawing(const std::wstring& name, int width,
                                                     int height)
{
    if (!UiResources::IsAbsolutePath(name) || width <= 0 || height <= 0)
        return Get(name);
    if (const std::shared_ptr<UiImage>* remembered = Remembered(name))
        return *remembered;
    if (m_decoder) {
        if (m_pending.count(name) == 0) {
            m_pending.emplace(name, StampOf(name));
            m_decoder->Request(name, width, height);
        }
        return nullptr;
    }
    const FileStamp stamp = StampOf(name);
    std::string bytes;
    std::shared_ptr<UiImage> image;
    if (UiResources::Load(name, bytes))
        image = DecodeImageToSize(bytes, width, height);
    Remember(name, image, stamp);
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
            const auto pending = m_pending.find(path);
            if (pending == m_pending.end())
                return;
            const FileStamp stamp = pending->second;
            m_pending.erase(pending);
            Remember(path, std::move(image), stamp);
            InvalidateRect(window, nullptr, FALSE);
        });
}

void UiImageCache::StopBackgroundDecoding()
{
    m_decoder.reset();
    // What was still waiting is decoded on demand from now on.
    m_pending.clear();
}
