#include "UiThumbnailDecoder.h"

#include "UiImage.h"
#include "UiResources.h"
#include "WindowPoster.h"

UiThumbnailDecoder::UiThumbnailDecoder(HWND window, UINT message, Deliver deliver)
    : m_deliver(std::move(deliver)), m_queue(MakeWindowQueue(window, message))
{
}

UiThumbnailDecoder::~UiThumbnailDecoder()
{
    m_queue->WindowGone();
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
        m_worker.Start("thumbnails", [this](StopSignal& stop) { Work(stop); });
}

void UiThumbnailDecoder::Work(StopSignal& stop)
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
        std::string bytes;
        std::shared_ptr<UiImage> image;
        if (UiResources::Load(job.path, bytes))
            image = DecodeImageToSize(bytes, job.width, job.height);
        bytes = std::string(); // the file's bytes go before the next one is read
        // The request runs on the window's thread, which owns this object until WindowGone.
        m_queue->Post([this, path = std::move(job.path), image = std::move(image)]() mutable {
            m_deliver(path, std::move(image));
        });
    }
}
