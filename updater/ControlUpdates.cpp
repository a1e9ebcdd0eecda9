/*
 * Turns each request into a closure on a window queue, which runs when Apply drains that queue.
 * The public setters only fill in a Request and hand it to Queue, which decides whether a newer
 * request may take the place of a waiting one. Carry then makes the window calls. It is static and
 * gets the dialog handle by value, so of the closures only the one for Done touches this object,
 * setting the flag that Apply returns.
 */
#include "ControlUpdates.h"

#include "WindowPoster.h"
#include "resource.h"

#include <commctrl.h>

ControlUpdates::ControlUpdates(HWND dialog, UINT message)
    : m_dialog(dialog), m_queue(MakeWindowQueue(dialog, message))
{
}

void ControlUpdates::SetText(int id, std::wstring text)
{
    Queue({Kind::Text, id, 0, 0, std::move(text), {}});
}

void ControlUpdates::Enable(int id, bool enabled)
{
    Queue({Kind::Enable, id, enabled ? 1 : 0, 0, {}, {}});
}

void ControlUpdates::Show(int id, bool shown)
{
    Queue({Kind::Show, id, shown ? 1 : 0, 0, {}, {}});
}

void ControlUpdates::SetProgressRange(int low, int high)
{
    Queue({Kind::ProgressRange, IDC_PROGRESS, low, high, {}, {}});
}

void ControlUpdates::SetProgressPosition(int position)
{
    Queue({Kind::ProgressPosition, IDC_PROGRESS, position, 0, {}, {}});
}

void ControlUpdates::ClearList()
{
    Queue({Kind::ClearList, IDC_FILE_LIST, 0, 0, {}, {}});
}

void ControlUpdates::AppendRow(int row, std::wstring name, std::wstring status)
{
    Queue({Kind::AppendRow, row, 0, 0, std::move(name), std::move(status)});
}

void ControlUpdates::SetRowStatus(int row, std::wstring status)
{
    Queue({Kind::RowStatus, row, 0, 0, std::move(status), {}});
}

void ControlUpdates::MarkDone()
{
    Queue({Kind::Done, 0, 0, 0, {}, {}});
}

void ControlUpdates::Queue(Request request)
{
    if (request.kind == Kind::Done) {
        // This closure holds `this`, unlike the others, so the object must still exist when it
        // runs.
        m_queue->Post([this] { m_done = true; });
        return;
    }
    // A fast transfer asks for a new position and row text after every read; only the latest
    // value for each control or row matters.
    const WindowQueue::Key key{static_cast<int>(request.kind), request.target};
    // The key pairs kind with target, so a new status for row 3 can replace an older status of row
    // 3, but not the text of a control whose id is 3.
    const bool latestOnly = IsLatestValueOnly(request.kind);
    auto carry = [dialog = m_dialog, request = std::move(request)] { Carry(dialog, request); };
    if (latestOnly)
        m_queue->PostLatest(key, std::move(carry));
    else
        m_queue->Post(std::move(carry));
}

bool ControlUpdates::Apply()
{
    // Cleared before draining, so that the result covers this call alone and an earlier Done is
    // not reported twice.
    m_done = false;
    m_queue->Drain();
    return m_done;
}

// These kinds overwrite a whole value; AppendRow is left out because each one adds a row that a
// later one does not replace.
bool ControlUpdates::IsLatestValueOnly(Kind kind)
{
    return kind == Kind::Text || kind == Kind::ProgressPosition || kind == Kind::RowStatus;
}

void ControlUpdates::DialogGone()
{
    m_queue->WindowGone();
}

void ControlUpdates::Carry(HWND dialog, const Request& request)
{
    // For AppendRow and RowStatus the target is a row number, not a control id, so those cases use
    // `list` and ignore `control`.
    HWND control = GetDlgItem(dialog, request.target);
    HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
    switch (request.kind) {
    case Kind::Text:
        SetWindowTextW(control, request.text.c_str());
        break;
    case Kind::Enable:
        EnableWindow(control, request.value != 0);
        break;
    case Kind::Show:
        ShowWindow(control, request.value ? SW_SHOW : SW_HIDE);
        break;
    case Kind::ProgressRange:
        SendMessageW(control, PBM_SETRANGE32, request.value, request.value2);
        break;
    case Kind::ProgressPosition:
        SendMessageW(control, PBM_SETPOS, request.value, 0);
        break;
    case Kind::ClearList:
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        break;
    case Kind::AppendRow: {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = request.target;
        item.pszText = const_cast<wchar_t*>(request.text.c_str());
        // An insert fills column 0 only, so the status needs a second message, sent to the row the
        // list reports; -1 means the insert failed.
        const int row = static_cast<int>(
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (row >= 0) {
            item.iSubItem = 1;
            item.pszText = const_cast<wchar_t*>(request.text2.c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        }
        break;
    }
    case Kind::RowStatus: {
        LVITEMW item = {};
        item.iSubItem = 1;
        item.pszText = const_cast<wchar_t*>(request.text.c_str());
        SendMessageW(list, LVM_SETITEMTEXTW, request.target, reinterpret_cast<LPARAM>(&item));
        break;
    }
    case Kind::Done:
        break;
    }
}
