/*
 * Keeps a log of what a window reports, then hands each event to a hook that a test sets, so that
 * a test needs no subclass of its own.
 */
#include "KitTestSupport.h"

void NotifyRecorder::Notify(TNotifyUI& msg)
{
    types.push_back(msg.sType);
    // Copied before the hook runs, since a hook may delete the sender; a note without a sender is
    // logged with an empty name.
    senders.push_back(msg.pSender ? std::wstring(msg.pSender->GetName()) : L"");
    if (onNotify)
        onNotify(msg);
}

HWND TestWindow::CreateShown(HWND owner, const wchar_t* title)
{
    Create(owner, title, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 100, 100, 300, 200);
    if (m_hWnd) {
        ShowWindow(true, true);
        UpdateWindow(m_hWnd);
        PumpPending();
    }
    return m_hWnd;
}

void TestWindow::InitWindow()
{
    if (onInit)
        onInit(*this);
}

void TestWindow::Notify(TNotifyUI& msg)
{
    notifications.push_back(msg.sType);
    if (onNotify)
        onNotify(*this, msg);
}

LRESULT TestWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Logged ahead of the hook, which may end the handling here.
    if (uMsg == WM_DESTROY || uMsg == WM_NCDESTROY)
        messagesSeen.push_back(uMsg);
    if (onMessage && onMessage(*this, uMsg, wParam, lParam))
        return 0;
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void TestWindow::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    if (onFinal)
        onFinal(hWnd); // may delete this object: nothing after it
}

POINT CenterOf(CControlUI* control)
{
    const RECT& r = control->GetPos();
    // Edges at 10 and 70 give 40.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
