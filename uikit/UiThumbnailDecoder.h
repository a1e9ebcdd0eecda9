#pragma once

// Decodes pictures from disk to a given size on a worker of its own, oldest request first, and
// hands each result to its window's thread through the window's queue.

#include "LifeToken.h"
#include "WindowQueue.h"
#include "WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct UiImage;

class UiThumbnailDecoder {
  public:
    // Runs on the window's thread, as a request of its queue, with the file's path and its
    // picture: null for a file that does not start as a PNG, JPEG, BMP or GIF (such a file is
    // never read whole) and for one that could not be read or decoded. Every request is answered.
    using Deliver = std::function<void(const std::wstring&, std::shared_ptr<UiImage>)>;

    // `window` is the queue of the window whose thread creates and destroys this object.
    UiThumbnailDecoder(std::shared_ptr<WindowQueue> window, Deliver deliver);
    // Stops the worker; no delivery after this, also of results already queued.
    ~UiThumbnailDecoder();
    UiThumbnailDecoder(const UiThumbnailDecoder&) = delete;
    UiThumbnailDecoder& operator=(const UiThumbnailDecoder&) = delete;

    void Request(const std::wstring& path, int width, int height);

  private:
    struct Job {
        std::wstring path;
        int width;
        int height;
    };
    void Work(StopSignal& stop, const LifeToken& life);

    Deliver m_deliver;
    std::shared_ptr<WindowQueue> m_window;
    // Ends with this object; queued results ask it, on the window's thread.
    Lifetime m_life;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    WorkerThread m_worker; // last: joined before the members it uses go
};
