#include "UiThumbnailDecoder.h"

#include "Handles.h"
#include "PictureFormat.h"
#include "UiImage.h"
#include "UiResources.h"

#include <exception>

namespace {

// The first `count` bytes of the file at `path` (fewer when it is shorter); false when it cannot
// be read.
bool ReadFileStart(const std::wstring& path, std::size_t count, std::string& bytes)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    bytes.assign(count, '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(count), &read, nullptr))
        return false;
    bytes.resize(read);
    return true;
}

std::shared_ptr<UiImage> DecodeFile(const std::wstring& path, int width, int height)
{
    // A screenshot folder may hold anything, large videos included: only a picture's start lets
    // the file be read whole.
    std::string bytes;
    if (!ReadFileStart(path, kPictureSignatureBytes, bytes) ||
        PictureFormatOf(bytes) == PictureFormat::None || !UiResources::Load(path, bytes))
        return nullptr;
    return DecodeImageToSize(bytes, width, height);
}

} // namespace

UiThumbnailDecoder::UiThumbnailDecoder(std::shared_ptr<WindowQueue> window, Deliver deliver)
    : m_deliver(std::move(deliver)), m_window(std::move(window))
{
}

UiThumbnailDecoder::~UiThumbnailDecoder()
{
    m_worker.Stop();
}

void UiThumbnailDecoder::Request(const std::wstring& path, int width, int height)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_jobs.push_back(Job{path, width, height});
    }
    m_wake.notify_one();
    if (!m_worker.Running())
        m_worker.Start("thumbnails",
                       [this, life = m_life.Token()](StopSignal& stop) { Work(stop, life); });
}

void UiThumbnailDecoder::Work(StopSignal& stop, const LifeToken& life)
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!stop.Wait(lock, m_wake, [this] { return !m_jobs.empty(); }))
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        std::shared_ptr<UiImage> image;
        try {
            image = DecodeFile(job.path, job.width, job.height);
        } catch (const std::exception&) {
            // One picture that cannot be had (no memory for a huge one, say) stays empty; the
            // worker lives on for the others, since nothing would start it again.
        }
        // The window may outlive this object (a new decoder for the same window): the request
        // runs on the window's thread, where this object is destroyed, and only while it lives.
        m_window->Post(
            [this, life, path = std::move(job.path), image = std::move(image)]() mutable {
                if (life.Alive())
                    m_deliver(path, std::move(image));
            });
    }
}
