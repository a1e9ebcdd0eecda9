#include "KitTestSupport.h"

bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!CPaintManagerUI::TranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (done())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpPending()
{
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void NotifyRecorder::Notify(TNotifyUI& msg)
{
    types.push_back(msg.sType);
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
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ClickAt(HWND window, POINT pt)
{
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}
