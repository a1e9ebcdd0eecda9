/*
 * Hosts a layout in a bare window and routes its messages through the paint manager, so tests can
 * look up controls and read recorded notifications.
 */
#include "ShellTestSupport.h"

#include "CDialogBuilderCallback.h"

void UseBuildSkin()
{
    CPaintManagerUI::SetResourcePath((CPaintManagerUI::GetInstancePath() + L"skin").c_str());
    CPaintManagerUI::SetResourceZip(L"OrvaneUI.ui", false);
}

HWND PlainWindow::CreateAt(int x, int y)
{
    Create(nullptr, L"shell test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, x, y, 320, 240);
    if (m_hWnd) {
        ShowWindow(true, true);
        UpdateWindow(m_hWnd);
        PumpPending();
    }
    return m_hWnd;
}

void PlainWindow::Notify(TNotifyUI& msg)
{
    // The sender's name is copied as text, so a record stays readable after the control is gone.
    notifications.push_back({msg.sType, msg.pSender ? std::wstring(msg.pSender->GetName()) : L""});
}

LRESULT PlainWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (onMessage)
        onMessage(uMsg, wParam, lParam);
    // The manager needs the window handle before the builder creates controls for it. Other
    // messages go to the manager first and reach the base class if it does not handle them.
    if (uMsg == WM_CREATE) {
        m_manager.Init(m_hWnd);
        CDialogBuilderCallback callback;
        CDialogBuilder builder;
        m_manager.AttachDialog(builder.Create(m_layout.c_str(), &callback, &m_manager));
        m_manager.AddNotifier(this);
        return 0;
    }
    LRESULT result = 0;
    if (m_manager.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}
