#include "NotificationQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Note {
    std::string text;
};

// Writes what it is told into a shared log, then runs its hook (the handler's side effects).
struct Listener {
    std::string name;
    std::vector<std::string>* log;
    std::function<void(const Note&)> hook;
    void Notify(Note& note)
    {
        log->push_back(name + ":" + note.text);
        if (hook)
            hook(note);
    }
};

using Queue = NotificationQueue<Note, Listener>;

// A sender is anything with a life; resetting the pointer is deleting the sender.
struct Sender {
    Lifetime life;
};

} // namespace

TEST(NotificationQueue, QueuedNotesWaitAndArriveInOrderToListenersInOrder)
{
    std::vector<std::string> log;
    Queue queue;
    Listener a{"a", &log, {}}, b{"b", &log, {}};
    ASSERT_TRUE(queue.AddListener(&a));
    ASSERT_TRUE(queue.AddListener(&b));
    EXPECT_FALSE(queue.AddListener(&a));
    EXPECT_FALSE(queue.AddListener(nullptr));
    Sender sender;
    queue.Queue({"1"}, &sender, sender.life.Token());
    queue.Queue({"2"}, &sender, sender.life.Token());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(queue.HasQueued());
    queue.DeliverQueued();
    EXPECT_EQ((std::vector<std::string>{"a:1", "b:1", "a:2", "b:2"}), log);
    EXPECT_FALSE(queue.HasQueued());
}

TEST(NotificationQueue, NotesOfASenderGoneOrForgottenAreDropped)
{
    std::vector<std::string> log;
    Queue queue;
    Listener a{"a", &log, {}};
    queue.AddListener(&a);
    auto deleted = std::make_unique<Sender>();
    Sender moved, kept;
    queue.Queue({"deleted"}, deleted.get(), deleted->life.Token());
    queue.Queue({"moved"}, &moved, moved.life.Token());
    queue.Queue({"kept"}, &kept, kept.life.Token());
    deleted.reset();
    queue.Forget(&moved);
    queue.DeliverQueued();
    EXPECT_EQ((std::vector<std::string>{"a:kept"}), log);
}

TEST(NotificationQueue, AHandlerDeletingTheSenderStopsTheRestOfItsNote)
{
    // Both at once and queued: the sender goes in the first handler; the second is not told, and
    // the next queued note of the same sender is dropped.
    for (bool queued : {false, true}) {
        std::vector<std::string> log;
        Queue queue;
        auto sender = std::make_unique<Sender>();
        Listener a{"a", &log, [&](const Note&) { sender.reset(); }}, b{"b", &log, {}};
        queue.AddListener(&a);
        queue.AddListener(&b);
        Note note{"x"};
        if (queued) {
            queue.Queue(note, sender.get(), sender->life.Token());
            queue.Queue({"y"}, sender.get(), sender->life.Token());
            queue.DeliverQueued();
        } else {
            queue.Send(note, sender->life.Token());
        }
        EXPECT_EQ((std::vector<std::string>{"a:x"}), log) << "queued " << queued;
    }
}

TEST(NotificationQueue, ListenersRemovedOrAddedByAHandlerAreNotToldThisNote)
{
    std::vector<std::string> log;
    Queue queue;
    Listener late{"late", &log, {}}, b{"b", &log, {}};
    Listener a{"a", &log, [&](const Note&) {
                   queue.RemoveListener(&b);
                   queue.AddListener(&late);
               }};
    queue.AddListener(&a);
    queue.AddListener(&b);
    Sender sender;
    Note note{"1"};
    queue.Send(note, sender.life.Token());
    EXPECT_EQ((std::vector<std::string>{"a:1"}), log);
    a.hook = nullptr;
    queue.Send(note, sender.life.Token());
    EXPECT_EQ((std::vector<std::string>{"a:1", "a:1", "late:1"}), log);
}

TEST(NotificationQueue, AHandlerClosingTheWindowEndsDelivery)
{
    // The queue dies with its window inside a handler: nothing more is told and nothing of the
    // queue is touched afterwards (the sanitizer build sees any use after free).
    std::vector<std::string> log;
    auto queue = std::make_unique<Queue>();
    Listener b{"b", &log, {}};
    Listener a{"a", &log, [&](const Note& note) {
                   if (note.text == "close")
                       queue.reset();
               }};
    queue->AddListener(&a);
    queue->AddListener(&b);
    Sender sender;
    queue->Queue({"1"}, &sender, sender.life.Token());
    queue->Queue({"close"}, &sender, sender.life.Token());
    queue->Queue({"2"}, &sender, sender.life.Token());
    queue->DeliverQueued();
    EXPECT_EQ(nullptr, queue);
    EXPECT_EQ((std::vector<std::string>{"a:1", "b:1", "a:close"}), log);
}

TEST(NotificationQueue, NotesQueuedByAHandlerWaitForTheNextDelivery)
{
    std::vector<std::string> log;
    Queue queue;
    Sender sender;
    Listener a{"a", &log, [&](const Note& note) {
                   if (note.text == "1")
                       queue.Queue({"again"}, &sender, sender.life.Token());
               }};
    queue.AddListener(&a);
    queue.Queue({"1"}, &sender, sender.life.Token());
    queue.DeliverQueued();
    EXPECT_EQ((std::vector<std::string>{"a:1"}), log);
    EXPECT_TRUE(queue.HasQueued());
    queue.DeliverQueued();
    EXPECT_EQ((std::vector<std::string>{"a:1", "a:again"}), log);
}
