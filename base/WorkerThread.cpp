/*
 * Runs a body of work on its own thread and carries a stop request to it, whatever that thread is
 * waiting on. Start places the signal and the finished flag in a block owned jointly by the object
 * and the thread, and RunWorker turns an escaping exception into a report. A stop request sets the
 * flag first, then wakes the pause, the Windows event and the conditions registered by waits in
 * progress. Stop is a request followed by a join, while Abandon gives up both.
 */
#include "WorkerThread.h"

#include <algorithm>
#include <exception>
#include <system_error>

#ifdef _WIN32
#include "Handles.h"
#include "SystemCalls.h"
#else
#include <pthread.h>
#endif

namespace {

std::atomic<WorkerFailureReporter> g_reporter{nullptr};

void Report(const std::string& worker, const std::string& what)
{
    // Loaded once, so the pointer tested is the one called even if another thread replaces it
    // meanwhile.
    if (WorkerFailureReporter reporter = g_reporter.load()) {
        try {
            reporter(worker, what);
        } catch (...) {
            // A reporter that fails has nobody left to tell.
        }
    }
}

// Debuggers and crash dumps show the name; failing to set it changes nothing else.
void NameCurrentThread(const std::string& name)
{
#ifdef _WIN32
    if (const auto setDescription = theSystemCalls().setThreadDescription)
        setDescription(GetCurrentThread(), std::wstring(name.begin(), name.end()).c_str());
#elif defined(__linux__)
    // Linux allows 15 characters plus the terminator and rejects longer names, so
    // "screenshot-decoder" is set as "screenshot-deco".
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
#endif
}

void RunWorker(const std::string& name, const WorkerThread::Body& body, StopSignal& stop)
{
    // Nothing may leave a thread entry: an escaped exception would end the whole program.
    try {
        NameCurrentThread(name);
        body(stop);
    } catch (const std::exception& failure) {
        Report(name, failure.what());
    } catch (...) {
        Report(name, "an exception of unknown type");
    }
}

} // namespace

#ifdef _WIN32
struct StopSignal::EventHolder {
    UniqueHandle event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

void* StopSignal::Event() const
{
    return m_event->event.Get();
}
#endif

StopSignal::StopSignal()
#ifdef _WIN32
    : m_event(std::make_unique<EventHolder>())
#endif
{
}

StopSignal::~StopSignal() = default;

void StopSignal::Request()
{
    std::vector<Watcher> watchers;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_requested = true;
        // A wait registers under m_lock before it checks the flag: it is either in this copy or
        // sees the request.
        watchers = m_watchers;
    }
    m_wake.notify_all();
#ifdef _WIN32
    if (m_event->event)
        SetEvent(m_event->event.Get());
#endif
    // Taking each waiter's mutex before notifying closes the gap between its check of the
    // request and the start of its wait. m_lock is not held here: waiters take it while holding
    // their own mutex.
    for (const Watcher& watcher : watchers) {
        {
            std::lock_guard<std::mutex> hold(*watcher.mutex);
        }
        watcher.condition->notify_all();
    }
}

bool StopSignal::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_wake.wait_for(hold, timeout, [this] { return m_requested.load(); });
}

StopSignal::Watch::Watch(StopSignal& signal, std::mutex& mutex, std::condition_variable& condition)
    : m_signal(signal), m_condition(&condition)
{
    std::lock_guard<std::mutex> hold(m_signal.m_lock);
    m_signal.m_watchers.push_back({&mutex, &condition});
}

StopSignal::Watch::~Watch()
{
    std::lock_guard<std::mutex> hold(m_signal.m_lock);
    auto& watchers = m_signal.m_watchers;
    // Waits sharing a condition must share its mutex, so their entries are interchangeable and
    // each wait removes just one.
    const auto found = std::find_if(watchers.begin(), watchers.end(), [this](const Watcher& w) {
        return w.condition == m_condition;
    });
    if (found != watchers.end())
        watchers.erase(found);
}

WorkerThread::~WorkerThread()
{
    Stop();
}

bool WorkerThread::Start(std::string name, Body body)
{
    // A finished but unjoined thread is still joinable, and assigning over it would end the
    // program.
    if (m_thread.joinable())
        return false;
    auto shared = std::make_shared<Shared>();
#ifdef _WIN32
    if (!shared->stop.Event())
        return false;
#endif
    try {
        m_thread = std::thread([shared, name = std::move(name), body = std::move(body)] {
            RunWorker(name, body, shared->stop);
            // Set after RunWorker returns, so any failure has been reported by then.
            shared->finished = true;
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Kept only once the thread exists, so a failed Start leaves Finished false.
    m_shared = std::move(shared);
    return true;
}

void WorkerThread::RequestStop()
{
    if (m_shared)
        m_shared->stop.Request();
}

void WorkerThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    m_shared.reset();
}

void WorkerThread::Stop()
{
    RequestStop();
    Join();
}

void WorkerThread::Abandon()
{
    // The thread's own reference keeps the signal and flag alive; this object can no longer stop
    // it, but may Start another.
    if (m_thread.joinable())
        m_thread.detach();
    m_shared.reset();
}

void SetWorkerFailureReporter(WorkerFailureReporter reporter)
{
    g_reporter = reporter;
}
