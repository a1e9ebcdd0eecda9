#pragma once

// The one way both programs run work on a thread of its own. A WorkerThread names its thread,
// catches whatever escapes the work and hands it to the program's failure reporter, gives the
// work a stop signal it can wait on, and is joined by its destructor, so a worker never outlives
// the object that owns it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The stop request of one worker. A worker that pauses waits with WaitFor; one that waits on a
// condition of its own uses Wait/WaitUntil with that condition, which a stop then wakes too; on
// Windows one that waits on kernel objects adds Event() to its handles.
class StopSignal {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Request();
    bool Requested() const { return m_requested.load(); }
    // For calls that take a flag to watch (a connect that gives up early, a probe).
    const std::atomic<bool>& Flag() const { return m_requested; }

    // Pauses for `timeout`; true when a stop was requested before or during the pause.
    bool WaitFor(std::chrono::milliseconds timeout);

    // Waits on the worker's own `condition` (with `lock` held on its mutex) until `ready` holds
    // or a stop is requested. True when `ready` holds. The condition and its mutex must live as
    // long as the worker, as members of the object that owns the WorkerThread do.
    template <typename Predicate>
    bool Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
              Predicate ready)
    {
        return WaitUntil(lock, condition, std::chrono::steady_clock::time_point::max(), ready);
    }
    template <typename Predicate>
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                   std::chrono::steady_clock::time_point deadline, Predicate ready)
    {
        Watch watch(*this, *lock.mutex(), condition);
        while (!ready()) {
            if (Requested())
                return false;
            if (deadline == std::chrono::steady_clock::time_point::max())
                condition.wait(lock);
            else if (condition.wait_until(lock, deadline) == std::cv_status::timeout)
                return ready();
        }
        return true;
    }

#ifdef _WIN32
    // A manual-reset event set by Request; null when the system could not create one.
    void* Event() const;
#endif

  private:
    struct Watcher {
        std::mutex* mutex;
        std::condition_variable* condition;
    };
    // Registers a condition for the length of one wait.
    class Watch {
      public:
        Watch(StopSignal& signal, std::mutex& mutex, std::condition_variable& condition);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

      private:
        StopSignal& m_signal;
        std::condition_variable* m_condition;
    };

    std::atomic<bool> m_requested{false};
    std::mutex m_lock; // guards m_watchers; also the mutex of WaitFor's pause
    std::condition_variable m_wake;
    std::vector<Watcher> m_watchers;
#ifdef _WIN32
    struct EventHolder;
    std::unique_ptr<EventHolder> m_event;
#endif
};

class WorkerThread {
  public:
    using Body = std::function<void(StopSignal& stop)>;

    WorkerThread() = default;
    // Requests a stop and waits for the worker.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `body` on a new thread called `name`. False when the thread could not be started or
    // the last worker of this owner has not been joined yet.
    bool Start(std::string name, Body body);
    // Asks the worker to end; does not wait.
    void RequestStop();
    // Waits for the worker to end, without asking it to.
    void Join();
    // RequestStop, then Join.
    void Stop();
    // Started and not yet joined (it may have finished its work already).
    bool Running() const { return m_thread.joinable(); }
    // Started, and its work has returned (or thrown); Join then does not wait.
    bool Finished() const { return m_shared && m_shared->finished; }
    // Lets the worker go on alone; it ends with its work or with the process. Only for work that
    // shares ownership of everything it touches and that cannot be stopped in time.
    void Abandon();

  private:
    // Shared with the thread, so that an abandoned worker still has them.
    struct Shared {
        StopSignal stop;
        std::atomic<bool> finished{false};
    };
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

// Receives the name of a worker and a description of what escaped it. Must not throw.
using WorkerFailureReporter = void (*)(const std::string& worker, const std::string& what);
// The program connects its log here; without a reporter failures are only swallowed.
void SetWorkerFailureReporter(WorkerFailureReporter reporter);
