#pragma once

// The one path from a worker to a window. Workers queue requests and the queue asks the window's
// thread, with one notification at a time, to drain them; the window's thread carries them out in
// order. Neither side waits for the other, and once the window says it is gone every request is
// dropped and no notification is ever sent again, so a window handle reused by the system never
// receives a stale one.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

class WindowQueue {
  public:
    // Runs on the window's thread.
    using Request = std::function<void()>;
    // Asks the window's thread to call Drain (on Windows: posts one message, see WindowPoster.h);
    // false when that failed. Called with the queue's lock held, never after WindowGone.
    using Notify = std::function<bool()>;
    // Names what a latest-value-only request changes: a kind of change and its target.
    struct Key {
        int kind;
        int target;
        bool operator==(const Key& other) const
        {
            return kind == other.kind && target == other.target;
        }
    };

    explicit WindowQueue(Notify notify);
    WindowQueue(const WindowQueue&) = delete;
    WindowQueue& operator=(const WindowQueue&) = delete;

    // Worker side; any thread. False when the request was dropped because the window is gone.
    bool Post(Request request);
    // For a change of which only the newest value matters (a text, a position): replaces a
    // waiting request with the same key, unless a request that must keep its place came after
    // that one. Otherwise as Post.
    bool PostLatest(Key key, Request request);

    // Window side, on the window's thread: carries out what is waiting, in order, until one of
    // them says the window is gone; returns how many requests ran. Requests queued meanwhile
    // bring a new notification.
    std::size_t Drain();
    // The window is being destroyed: what waits is dropped, later requests too.
    void WindowGone();
    bool IsWindowGone() const;

  private:
    struct Pending {
        bool latestOnly;
        Key key;
        Request request;
    };
    bool Queue(Pending pending);

    mutable std::mutex m_lock;
    Notify m_notify;
    std::vector<Pending> m_pending;
    bool m_notified = false; // a notification is on its way and Drain has not run since
    bool m_gone = false;
};
