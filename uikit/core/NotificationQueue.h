#pragma once

// The notifications of one window on their way to its listeners, kept free of any window so that
// its rules can be tested directly. A listener may remove listeners, delete the sender or delete
// the queue (its window closing) while it is being told: delivery skips listeners removed
// meanwhile, stops for a sender that is gone and ends at once when the queue is gone. Queued
// notifications arrive in the order they were queued; one whose sender is gone by then is dropped.

#include "LifeToken.h"

#include <algorithm>
#include <deque>
#include <vector>

template <typename Message, typename Listener> class NotificationQueue {
  public:
    NotificationQueue() = default;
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
    void Send(Message& message, const LifeToken& sender)
    {
        const LifeToken self = m_life.Token();
        const std::vector<Listener*> listeners = m_listeners;
        for (Listener* listener : listeners) {
            if (!self.Alive() || !sender.Alive())
                return;
            if (IsListening(listener))
                listener->Notify(message);
        }
    }

    // Keeps the message for DeliverQueued. `senderId` names the sender for Forget.
    void Queue(const Message& message, const void* senderId, LifeToken sender)
    {
        m_queued.push_back(Queued{message, senderId, std::move(sender)});
    }
    // Drops what the sender queued and has not been delivered yet (a control leaving its window).
    void Forget(const void* senderId)
    {
        for (Queued& queued : m_queued)
            if (queued.senderId == senderId)
                queued.sender = LifeToken();
    }
    bool HasQueued() const { return !m_queued.empty(); }

    // Delivers what was queued before the call; what listeners queue meanwhile waits for the next
    // call.
    void DeliverQueued()
    {
        const LifeToken self = m_life.Token();
        std::deque<Queued> queued;
        queued.swap(m_queued);
        for (Queued& item : queued) {
            if (!self.Alive())
                return;
            Send(item.message, item.sender);
        }
    }

  private:
    struct Queued {
        Message message;
        const void* senderId;
        LifeToken sender;
    };

    bool IsListening(Listener* listener) const
    {
        return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
    }

    std::vector<Listener*> m_listeners;
    std::deque<Queued> m_queued;
    Lifetime m_life;
};
