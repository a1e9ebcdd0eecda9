/*
 * Binds a C++ object to one Win32 window and can run that window modally. Create hands the object
 * to CreateWindowExW, WindowProc stores it in the window's user data at WM_NCCREATE, and later
 * messages go through Dispatch to the virtual HandleMessage. Close records a code and posts
 * WM_CLOSE. When WM_NCDESTROY arrives, the links between window and object are cut, the code is
 * passed to a waiting ShowModal, and OnFinalMessage runs last.
 */
#include "CWindowWnd.h"

#include "CPaintManagerUI.h"

// Shared between a waiting ShowModal and the code that sees the window go. Whoever drops m_modal
// because the window is gone must set ended too, since the loop watches that flag.
struct CWindowWnd::ModalState {
    bool ended = false;
    UINT result = IDCANCEL;
    HWND owner = nullptr;
    // Set when ShowModal itself disabled the owner, so an owner that was already disabled is left
    // that way.
    bool disabledOwner = false;
};

CWindowWnd::~CWindowWnd()
{
    DetachAndDestroy();
}

void CWindowWnd::DetachAndDestroy()
{
    if (m_hWnd && IsWindow(m_hWnd)) {
        // Detach first: the window's remaining messages must not reach a half-destroyed object.
        HWND window = m_hWnd;
        m_hWnd = nullptr;
        // With the user data cleared, WindowProc passes the remaining messages to DefWindowProcW.
        // WM_NCDESTROY therefore cannot end a modal loop on this path, and the lines below do it
        // by hand.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    if (m_modal && m_modal->disabledOwner && m_modal->owner) {
        EnableWindow(m_modal->owner, TRUE);
        // Stops ShowModal from enabling the owner a second time and pulling it to the foreground.
        m_modal->disabledOwner = false;
    }
    if (m_modal) {
        m_modal->ended = true;
        m_modal = nullptr;
    }
}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = GetClassStyle();
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = GetWindowClassName();
    // A second window of the same class finds the name already registered, which counts as
    // success.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle,
                        const RECT& rc, HMENU hMenu)
{
    // Turns edges into a size: left 10, right 110 gives x 10 and width 100.
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left,
                  rc.bottom - rc.top, hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x,
                        int y, int cx, int cy, HMENU hMenu)
{
    // One object holds one window at a time; a second Create fails until the first window is gone.
    if (m_hWnd || !RegisterWindowClass())
        return nullptr;
    // The returned handle is not needed: WindowProc sets m_hWnd during WM_NCCREATE and clears it
    // at WM_NCDESTROY, so a window destroyed during its own creation is reported as null.
    CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName ? pstrName : L"", dwStyle, x, y, cx,
                    cy, hwndParent, hMenu, CPaintManagerUI::GetInstance(), this);
    return m_hWnd;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (m_hWnd)
        ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    if (!m_hWnd || m_modal)
        return IDCANCEL;
    // The state lives here, not in the object: a window may delete its object in OnFinalMessage.
    ModalState state;
    state.owner = GetWindow(m_hWnd, GW_OWNER);
    if (state.owner && IsWindowEnabled(state.owner)) {
        EnableWindow(state.owner, FALSE);
        state.disabledOwner = true;
    }
    m_modal = &state;
    // Forgets the code of an earlier Close, so that destruction without a new one yields IDCANCEL.
    m_closeCode = IDCANCEL;
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);

    MSG msg = {};
    while (!state.ended) {
        // Kept as BOOL because GetMessageW has three outcomes: 0 for WM_QUIT, -1 for an error, and
        // other values for a message.
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Once ended is true the object may already be deleted, so members are touched only when it is
    // still false.
    if (!state.ended)
        m_modal = nullptr; // left early: the window lives on as a plain window
    // After a normal close Dispatch has already enabled the owner; this also covers a window
    // destroyed without WM_CLOSE.
    if (state.disabledOwner && state.owner) {
        EnableWindow(state.owner, TRUE);
        SetForegroundWindow(state.owner);
    }
    return state.result;
}

void CWindowWnd::Close(UINT nRet)
{
    if (!m_hWnd || !IsWindow(m_hWnd))
        return;
    // Read when WM_NCDESTROY arrives. Posting lets the calling handler finish before the window is
    // torn down.
    m_closeCode = nRet;
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CWindowWnd::CenterWindow()
{
    if (!m_hWnd)
        return;
    RECT window;
    GetWindowRect(m_hWnd, &window);
    RECT area;
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    // A minimised owner is passed over as well, because its rectangle does not show where it sits
    // when restored.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) {
        GetWindowRect(owner, &area);
    } else {
        MONITORINFO monitor = {sizeof monitor};
        GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    const int width = window.right - window.left, height = window.bottom - window.top;
    // With an owner from 100 to 900 and a width of 300, x is (100 + 900 - 300) / 2 = 350, leaving
    // 250 on both sides.
    int x = (area.left + area.right - width) / 2;
    int y = (area.top + area.bottom - height) / 2;
    // Keep the caption on the work area even when the window is larger than it.
    MONITORINFO monitor = {sizeof monitor};
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    // Left and top alone are limited, so a window that is too large runs over at the right and
    // bottom. A width of 1200 centred on 0 to 1000 gives -100, moved to 0.
    if (x < monitor.rcWork.left)
        x = monitor.rcWork.left;
    if (y < monitor.rcWork.top)
        y = monitor.rcWork.top;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes)
{
    if (!m_hWnd)
        return;
    // LR_SHARED leaves the icons to the system, so they must not be destroyed here.
    HICON big = static_cast<HICON>(
        LoadImageW(CPaintManagerUI::GetInstance(), MAKEINTRESOURCEW(nRes), IMAGE_ICON,
                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
    HICON small = static_cast<HICON>(
        LoadImageW(CPaintManagerUI::GetInstance(), MAKEINTRESOURCEW(nRes), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (big)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::SendMessageW(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessageW(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CLOSE && m_modal && m_modal->disabledOwner) {
        // Enable the owner before this window goes, or the system activates some other
        // application's window; disable it again if the window refuses to close.
        EnableWindow(m_modal->owner, TRUE);
        // HandleMessage may destroy the window and delete this object, so the handle and the modal
        // state are copied first. The state stays valid because ShowModal's frame is still waiting
        // further up the stack.
        HWND self = m_hWnd;
        ModalState* modal = m_modal;
        const LRESULT result = HandleMessage(uMsg, wParam, lParam);
        // A window that hid itself instead of closing keeps its owner enabled, as the user could
        // otherwise reach neither.
        if (IsWindow(self) && !modal->ended && IsWindowVisible(self))
            EnableWindow(modal->owner, FALSE);
        return result;
    }
    return HandleMessage(uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* self = nullptr;
    if (uMsg == WM_NCCREATE) {
        auto* create = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        self = static_cast<CWindowWnd*>(create->lpCreateParams);
        self->m_hWnd = hWnd;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    }
    // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, and those after a detach have no
    // object.
    if (!self)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);

    // Nothing may escape a window procedure: an exception here would unwind through the system.
    try {
        // The handler runs first, while m_hWnd is still valid. The modal result is stored before
        // OnFinalMessage, after which no member may be used.
        if (uMsg == WM_NCDESTROY) {
            const LRESULT result = self->HandleMessage(uMsg, wParam, lParam);
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            self->m_hWnd = nullptr;
            if (ModalState* modal = self->m_modal) {
                modal->result = self->m_closeCode;
                modal->ended = true;
                self->m_modal = nullptr;
            }
            self->OnFinalMessage(hWnd); // may delete the object
            return result;
        }
        return self->Dispatch(uMsg, wParam, lParam);
    } catch (...) {
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
}
