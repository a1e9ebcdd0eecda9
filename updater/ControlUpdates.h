#pragma once

// Changes to the update dialog's controls requested by the worker. The worker only queues them
// and posts one notification; the dialog's thread applies them. Neither side ever waits for the
// other, and once the dialog is gone the worker's requests are dropped, so a worker abandoned by
// the cancel path never touches a destroyed window.

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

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
    // The dialog is being destroyed: requests from now on are dropped.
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

    std::mutex m_lock;
    HWND m_dialog;
    UINT m_message;
    std::vector<Request> m_pending;
    bool m_notified = false;
};
