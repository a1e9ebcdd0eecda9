#include "UiThumbnailDecoder.h"

#include "UiImage.h"
#include "UiResources.h"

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
        std::string bytes;
        std::shared_ptr<UiImage> image;
        if (UiResources::Load(job.path, bytes))
            image = DecodeImageToSize(bytes, job.width, job.height);
        bytes = std::string(); // the file's bytes go before the next one is read
        // The window may outlive this object (a new decoder for the same window): the request
        // runs on the window's thread, where this object is destroyed, and only while it lives.
        m_window->Post(
            [this, life, path = std::move(job.path), image = std::move(image)]() mutable {
                if (life.Alive())
                    m_deliver(path, std::move(image));
            });
    }
}
