#pragma once

// The notifications of one window on their way to its listeners, kept free of any window so that
// its rules can be tested directly. A listener may remove listeners, delete the sender or delete
// the queue (its window closing) while it is being told: delivery skips listeners removed
// meanwhile, stops for a sender that is gone and ends at once when the queue is gone. Queued
// notifications arrive in the order they were queued; one whose sender is gone by then is dropped.

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

template <typename Message, typename Listener> class NotificationQueue {
  public:
    NotificationQueue() : m_life(std::make_shared<char>(0)) {}
    NotificationQueue(const NotificationQueue&) = delete;
    NotificationQueue& operator=(const NotificationQueue&) = delete;

    // False for null and for a listener already added.
    bool AddListener(Listener* listener)
    {
        if (!listener || IsListening(listener))
            return false;
        m_listeners.push_back(listener);
        return true;
    }
    bool RemoveListener(Listener* listener)
    {
        auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
        if (found == m_listeners.end())
            return false;
        m_listeners.erase(found);
        return true;
    }

    // Tells every listener now, in the order they were added. `sender` expires with the sender.
    void Send(Message& message, const std::weak_ptr<void>& sender)
    {
        const std::weak_ptr<void> self = m_life;
        const std::vector<Listener*> listeners = m_listeners;
        for (Listener* listener : listeners) {
            if (self.expired() || sender.expired())
                return;
            if (IsListening(listener))
                listener->Notify(message);
        }
    }

    // Keeps the message for DeliverQueued. `senderId` names the sender for Forget.
    void Queue(const Message& message, const void* senderId, std::weak_ptr<void> sender)
    {
        m_queued.push_back(Queued{message, senderId, std::move(sender)});
    }
    // Drops what the sender queued and has not been delivered yet (a control leaving its window).
    void Forget(const void* senderId)
    {
        for (Queued& queued : m_queued)
            if (queued.senderId == senderId)
                queued.sender.reset();
    }
    bool HasQueued() const { return !m_queued.empty(); }

    // Delivers what was queued before the call; what listeners queue meanwhile waits for the next
    // call.
    void DeliverQueued()
    {
        const std::weak_ptr<void> self = m_life;
        std::deque<Queued> queued;
        queued.swap(m_queued);
        for (Queued& item : queued) {
            if (self.expired())
                return;
            Send(item.message, item.sender);
        }
    }

  private:
    struct Queued {
        Message message;
        const void* senderId;
        std::weak_ptr<void> sender;
    };

    bool IsListening(Listener* listener) const
    {
        return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
    }

    std::vector<Listener*> m_listeners;
    std::deque<Queued> m_queued;
    std::shared_ptr<char> m_life;
};
