#pragma once

// Decodes pictures from disk to a given size on a worker of its own, oldest request first, and
// hands each result to its window's thread through a WindowQueue.

#include "WindowQueue.h"
#include "WorkerThread.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct UiImage;

class UiThumbnailDecoder {
  public:
    // Runs on the window's thread, in Drain, with the file's path and its picture (null for a
    // file that is no picture).
    using Deliver = std::function<void(const std::wstring&, std::shared_ptr<UiImage>)>;

    // Results reach `window` as `message`; its handler calls Drain.
    UiThumbnailDecoder(HWND window, UINT message, Deliver deliver);
    // Drops what waits and stops the worker; no delivery after this.
    ~UiThumbnailDecoder();
    UiThumbnailDecoder(const UiThumbnailDecoder&) = delete;
    UiThumbnailDecoder& operator=(const UiThumbnailDecoder&) = delete;

    void Request(const std::wstring& path, int width, int height);
    // Window side: delivers what is ready; how many.
    std::size_t Drain() { return m_queue->Drain(); }

  private:
    struct Job {
        std::wstring path;
        int width;
        int height;
    };
    void Work(StopSignal& stop);

    Deliver m_deliver;
    std::shared_ptr<WindowQueue> m_queue;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    WorkerThread m_worker; // last: joined before the members it uses go
};
