#pragma once

// CDataCollector: tells the statistics service that the companion started and which features the
// player switched on. The main window queues feature numbers; a worker thread posts them one at a
// time, so that the window never waits for the network.

#include "HttpClient.h"
#include "WorkerThread.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CDataCollector {
  public:
    struct Settings {
        std::string reportUrl;  // the service's report address
        std::string sharedText; // the 18 characters the service shares with the program
        HttpTrust trust;
        // The PC's first network adapter address bytes; empty when the system cannot list them.
        std::function<std::optional<std::vector<unsigned char>>()> adapterBytes;
    };

    // Reports to the deployment's statistics service about this PC.
    CDataCollector();
    explicit CDataCollector(Settings settings);
    virtual ~CDataCollector();
    CDataCollector(const CDataCollector&) = delete;
    CDataCollector& operator=(const CDataCollector&) = delete;

    // Starts the worker; false when it could not be started (queued numbers are then never sent).
    bool Start();
    // Queues one report; always 1.
    int AddFeature(int feature);
    // Ends the worker (it finishes at most the report in progress, which gives up after 3
    // seconds) and drops what is still queued.
    void Stop();

  private:
    void Run(StopSignal& stop);
    void Report(int feature);
    std::optional<int> NextFeature();

    Settings m_settings;
    CurlLibrary m_curl{CurlLibrary::Failure::Report};
    WorkerThread m_worker;
    std::string m_adapterAddress; // written by the worker before its first report
    std::string m_checkValue;
    std::mutex m_queueLock; // guards the queue only, never held during network work
    std::deque<int> m_queue;
};

// The system's adapter list: the address bytes of its first adapter.
std::optional<std::vector<unsigned char>> FirstAdapterAddressBytes();
