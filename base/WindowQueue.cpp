#include "WindowQueue.h"

#include <utility>

WindowQueue::WindowQueue(Notify notify) : m_notify(std::move(notify)) {}

bool WindowQueue::Post(Request request)
{
    return Queue({false, {0, 0}, std::move(request)});
}

bool WindowQueue::PostLatest(Key key, Request request)
{
    return Queue({true, key, std::move(request)});
}

bool WindowQueue::Queue(Pending pending)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_gone)
        return false;
    // A fast worker may ask for a new value many times before the window gets to it. Within the
    // trailing run of such requests only the latest value per key matters, so the queue stays
    // short however far the window falls behind, and the order against other requests holds.
    if (pending.latestOnly) {
        for (auto it = m_pending.rbegin(); it != m_pending.rend() && it->latestOnly; ++it) {
            if (it->key == pending.key) {
                it->request = std::move(pending.request);
                return true;
            }
        }
    }
    m_pending.push_back(std::move(pending));
    // One notification at a time: the drain takes everything queued up to then. A failed one is
    // tried again with the next request.
    if (!m_notified && m_notify)
        m_notified = m_notify();
    return true;
}

std::size_t WindowQueue::Drain()
{
    std::vector<Pending> batch;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        batch.swap(m_pending);
        m_notified = false;
    }
    // A request may end the window (and its object): the rest of the batch is then dropped, as
    // anything queued later would be.
    std::size_t ran = 0;
    for (Pending& pending : batch) {
        if (IsWindowGone())
            break;
        if (pending.request)
            pending.request();
        ++ran;
    }
    return ran;
}

void WindowQueue::WindowGone()
{
    std::vector<Pending> dropped;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_gone = true;
        dropped.swap(m_pending);
    }
    // Destroyed outside the lock: a request may own things whose destruction takes time.
}

bool WindowQueue::IsWindowGone() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_gone;
}
