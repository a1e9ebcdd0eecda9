#pragma once

// Changes to the update dialog's controls requested by the worker. The worker only queues them
// and posts one notification; the dialog's thread applies them. Neither side ever waits for the
// other, and once the dialog is gone the worker's requests are dropped, so a worker abandoned by
// the cancel path never touches a destroyed window.

#include "WindowQueue.h"

#include <windows.h>

#include <memory>
#include <string>

class ControlUpdates {
  public:
    // `message` is posted to `dialog` when requests are waiting.
    ControlUpdates(HWND dialog, UINT message);

    ControlUpdates(const ControlUpdates&) = delete;
    ControlUpdates& operator=(const ControlUpdates&) = delete;

    // Worker side.
    void SetText(int id, std::wstring text);
    void Enable(int id, bool enabled);
    void Show(int id, bool shown);
    void SetProgressRange(int low, int high);
    void SetProgressPosition(int position);
    void ClearList();
    void AppendRow(int row, std::wstring name, std::wstring status);
    void SetRowStatus(int row, std::wstring status);
    void MarkDone(); // the pass succeeded: the update button now finishes

    // Dialog side: carries out what is waiting, in order. Returns true when MarkDone was among it.
    bool Apply();
    // The dialog is being destroyed (WM_DESTROY): requests from now on are dropped, and nothing
    // is posted to its handle again.
    void DialogGone();

  private:
    enum class Kind {
        Text,
        Enable,
        Show,
        ProgressRange,
        ProgressPosition,
        ClearList,
        AppendRow,
        RowStatus,
        Done
    };
    struct Request {
        Kind kind;
        int target; // control id or list row
        int value;
        int value2;
        std::wstring text;
        std::wstring text2;
    };

    static bool IsLatestValueOnly(Kind kind);
    static void Carry(HWND dialog, const Request& request);
    void Queue(Request request);

    const HWND m_dialog;
    const std::shared_ptr<WindowQueue> m_queue;
    bool m_done = false; // dialog's thread only
};
