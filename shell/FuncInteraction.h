#pragma once

#include "MainWindowMessages.h"
#include "PipeWire.h"
#include "WindowQueue.h"
#include "WorkerThread.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class IPCToolClassNamePipe;

// Links the user interface with the game side: owns the "QuillCtrl" pipe server and the worker that
// drains it once a second, and watches a game started by the companion.
class CFuncInteraction {
  public:
    using Record = std::array<unsigned char, pipewire::kRecordSize>;
    using ShortRecord = std::array<unsigned char, pipewire::kShortRecordSize>;

    explicit CFuncInteraction(std::wstring pipeName = L"QuillCtrl");
    virtual ~CFuncInteraction();
    CFuncInteraction(const CFuncInteraction&) = delete;
    CFuncInteraction& operator=(const CFuncInteraction&) = delete;

    // Opens the pipe server and starts the worker; 1 when the worker runs, else 0.
    int Start();
    // Ends the worker and the game watch (the game itself keeps running) and closes the pipe.
    void Stop();

    // Starts the game at gameFolder + filePart, or finds it running, and watches it on a thread of
    // its own; kGameEndedMessage reaches `mainWindow` when it ends. Nonzero when the watch runs or
    // already ran; 0 when a text is empty or the thread cannot start. UI thread only.
    int LaunchGame(const std::wstring& programFolder, HWND mainWindow,
                   const std::wstring& gameFolder, const std::wstring& filePart);
    // What the main window does on kGameEndedMessage: forget the game watch, the window and the
    // peer's ready mark. UI thread only.
    void ResetGameState();
    bool IsWatchingGame() const { return m_gameWatch.Running(); }
    // The main window is being destroyed (WM_DESTROY): the game watch posts nothing to it any
    // more, so its handle, once reused, never receives kGameEndedMessage. UI thread only.
    void MainWindowGone();

    // The peer announced itself with a record of kind 5000.
    bool IsPeerReady() const { return m_peerReady; }
    // Client code of the last peer that had data; 0 before any.
    std::uint32_t PeerCode() const { return m_peerCode; }

    // Outgoing frames, sent by the worker once the peer is ready: queued records oldest first as
    // type 2, the short record as type 3 (a newer one replaces one not yet sent).
    void QueueRecord(const Record& record);
    void SetShortRecord(const ShortRecord& record);

  private:
    void PollPipe(StopSignal& stop);
    void ReceiveFrame();
    void SendPending(const StopSignal& stop);
    void EndGameWatch();

    const std::wstring m_pipeName;
    std::unique_ptr<IPCToolClassNamePipe> m_pipe;
    WorkerThread m_gameWatch; // its stop ends the watch without a message
    // The game watch's way to the main window: kGameEndedMessage is its notification.
    std::shared_ptr<WindowQueue> m_toMainWindow;
    bool m_mainWindowGone = false;
    HWND m_mainWindow = nullptr;
    std::wstring m_gameFolder;
    std::wstring m_filePart;
    WorkerThread m_worker;
    std::atomic<std::uint32_t> m_peerCode{0};
    std::atomic<bool> m_peerReady{false};
    std::mutex m_shortRecordLock;
    bool m_shortRecordPending = false;
    ShortRecord m_shortRecord = {};
    std::mutex m_queueLock;
    std::deque<Record> m_queue;
};
