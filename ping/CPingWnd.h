#pragma once

// The ping window: a small always-on-top tool window ("PING.xml") whose label "numPING" shows the
// selected game server's latency from theServerList as "Ping:<value> ms", green up to 100 ms and
// red above or when the server is unreachable. A worker of its own reads the list every two
// seconds and keeps the window above other top-most windows; what it changes reaches the window's
// thread through the window's queue, so the worker never waits for that thread. At most one ping
// window exists in the process; it lives on the thread of the main window, which opens and closes
// it with the static calls below.

#include "CBaseWnd.h"
#include "WindowQueue.h"
#include "WorkerThread.h"

#include <memory>
#include <mutex>
#include <string>

struct PingLabel;

class CPingWnd : public CBaseWnd {
  public:
    // Opens the ping window for the server with this address (created unowned, centred, shown
    // with focus), or, when one is open, only points it at this address.
    static void ShowFor(const std::wstring& serverAddress);
    // Closes the open ping window, if any: when this returns its worker has ended and the object
    // is gone.
    static void CloseOpen();
    // The open ping window's handle; null when none is open.
    static HWND OpenWindow();

    // The worker reads the address while the window's thread may replace it.
    void SetServerAddress(const std::wstring& serverAddress);

  protected:
    explicit CPingWnd(std::wstring serverAddress);
    ~CPingWnd() override;

    CDuiString GetSkinFile() override { return L"PING.xml"; }
    void InitWindow() override;
    void OnFinalMessage(HWND hWnd) override;

  private:
    void RunWorker(WindowQueue& window, StopSignal& stop);
    // The address to show, and whether it changed since the worker last asked.
    std::wstring TakeServerAddress(bool& changed);
    // On the window's thread, from the queue.
    void ShowLabel(const PingLabel& label);
    void RaiseAboveTopMost();

    mutable std::mutex m_addressLock;
    std::wstring m_serverAddress;
    bool m_addressChanged = false; // guarded by m_addressLock; the worker shows the new one at once
    // Last: it goes first, so the worker has ended before anything it uses does.
    WorkerThread m_worker;
};
