#include "CPingWnd.h"

#include "CLabelUI.h"
#include "Log.h"
#include "PingDisplay.h"
#include "ServerList.h"

#include <chrono>

namespace {

// How often the worker passes: it re-raises the window each time and shows a value at most every
// two seconds.
constexpr std::chrono::milliseconds kPingPass{300};
// Tool window with a modal frame: no task bar button.
constexpr DWORD kPingExStyle = 0x81;

// Kinds of change in the window's queue; only the newest of each kind matters.
enum PingChange : int { kLabelChange = 1, kPlacementChange = 2 };

// The open ping window; only the main window's thread reads or writes it.
CPingWnd* openPingWindow = nullptr;

void Trace(const wchar_t* marker)
{
    if (theLog)
        theLog->Write(LogInter, marker, true);
}

// Whole seconds of a clock that the clock synchronisation cannot turn back.
std::int64_t SteadySeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void CPingWnd::ShowFor(const std::wstring& serverAddress)
{
    if (openPingWindow) {
        openPingWindow->SetServerAddress(serverAddress);
        return;
    }
    auto* window = new CPingWnd(serverAddress);
    openPingWindow = window;
    if (!window->Create(nullptr, L"", 0, kPingExStyle)) {
        // A window that got as far as its last message has deleted itself and cleared the
        // pointer; one that never existed is still ours.
        if (openPingWindow == window) {
            openPingWindow = nullptr;
            delete window;
        }
        return;
    }
    window->CenterWindow();
    window->ShowWindow(true, true);
}

void CPingWnd::CloseOpen()
{
    if (openPingWindow && openPingWindow->GetHWND())
        DestroyWindow(openPingWindow->GetHWND());
}

HWND CPingWnd::OpenWindow()
{
    return openPingWindow ? openPingWindow->GetHWND() : nullptr;
}

CPingWnd::CPingWnd(std::wstring serverAddress) : m_serverAddress(std::move(serverAddress)) {}

CPingWnd::~CPingWnd()
{
    // Normally ended in OnFinalMessage already; an object deleted with its window still there
    // must not leave a worker behind that queues to it.
    m_worker.Stop();
    if (openPingWindow == this)
        openPingWindow = nullptr;
}

void CPingWnd::SetServerAddress(const std::wstring& serverAddress)
{
    std::lock_guard<std::mutex> hold(m_addressLock);
    m_addressChanged = m_addressChanged || serverAddress != m_serverAddress;
    m_serverAddress = serverAddress;
}

std::wstring CPingWnd::TakeServerAddress(bool& changed)
{
    std::lock_guard<std::mutex> hold(m_addressLock);
    changed = m_addressChanged;
    m_addressChanged = false;
    return m_serverAddress;
}

void CPingWnd::InitWindow()
{
    m_worker.Start("ping window", [this, window = m_PaintManager.Queue()](StopSignal& stop) {
        RunWorker(*window, stop);
    });
}

void CPingWnd::RunWorker(WindowQueue& window, StopSignal& stop)
{
    PingReading reading;
    while (!stop.Requested()) {
        bool changed = false;
        const std::wstring address = TakeServerAddress(changed);
        // Another server should not wait for the two-second rhythm.
        if (changed)
            reading.Retarget();
        const std::optional<int> value =
            reading.Pass(SteadySeconds(), [&] { return theServerList.LatencyOf(address); });
        // The requests run on the window's thread while the window exists; once it is being
        // destroyed the queue drops them, so they may use the object.
        if (value) {
            const PingLabel label = PingLabelFor(*value);
            window.PostLatest({kLabelChange, 0}, [this, label] { ShowLabel(label); });
        }
        window.PostLatest({kPlacementChange, 0}, [this] { RaiseAboveTopMost(); });
        if (stop.WaitFor(kPingPass))
            break;
    }
}

void CPingWnd::ShowLabel(const PingLabel& label)
{
    CControlUI* control = m_PaintManager.FindControl(L"numPING");
    auto* number = control ? static_cast<CLabelUI*>(control->GetInterface(L"Label")) : nullptr;
    if (!number)
        return;
    number->SetText(label.text.c_str());
    number->SetTextColor(label.colour);
}

void CPingWnd::RaiseAboveTopMost()
{
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CPingWnd::OnFinalMessage(HWND hWnd)
{
    m_worker.RequestStop();
    Trace(L"PingWnd endTh signal send\n");
    if (!m_worker.Running()) {
        Trace(L"PingSet th han is invi\n");
    } else {
        // The worker waits for nothing on this thread, so it ends within one pass.
        m_worker.Join();
        Trace(L"CpingSet cl over\n");
    }
    if (openPingWindow == this)
        openPingWindow = nullptr;
    CBaseWnd::OnFinalMessage(hWnd);
    delete this;
}
