/*
 * Gives a window its skinned, frameless behaviour by answering the system's messages.
 * HandleMessage offers a message to its own handler, then to HandleCustomMessage, the paint
 * manager and CWindowWnd, stopping at the first that claims it. OnCreate loads the layout and sets
 * m_bSkinned, which the non-client handlers read to choose between the skin and the system's
 * frame. It also registers the window with the paint manager as filter and notifier; the
 * destructor and OnFinalMessage undo that.
 */
#include "WindowImplBase.h"

#include "CControlUI.h"
#include "CDialogBuilder.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>

namespace {
// Size of a window whose layout could not be loaded: enough to see it and close it.
constexpr int kFallbackWidth = 360;
constexpr int kFallbackHeight = 200;
} // namespace

// The derived part is already gone here, so a virtual call made during the teardown reaches this
// class's own handlers, not a derived window's overrides.
WindowImplBase::~WindowImplBase()
{
    // The window must go before the paint manager (a member) does: its children's last messages
    // would otherwise reach a paint manager half torn down.
    DetachAndDestroy();
    m_PaintManager.RemovePreMessageFilter(this);
    m_PaintManager.RemoveNotifier(this);
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        bHandled = true;
        Close(IDCANCEL);
        return 0;
    }
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = true;
    m_PaintManager.Init(m_hWnd);
    m_PaintManager.AddPreMessageFilter(this);

    // A window that names its skin folder says where all its resources are; one that does not
    // uses whatever the program set.
    const CDuiString folder = GetSkinFolder();
    if (!folder.empty()) {
        CPaintManagerUI::SetResourcePath((CPaintManagerUI::GetInstancePath() + folder).c_str());
        // The temporary string lives until the whole call has returned, so its c_str() stays valid
        // for SetResourceZip.
        CPaintManagerUI::SetResourceZip(GetResourceType() == UILIB_ZIP ? GetZIPFileName().c_str()
                                                                       : L"");
    }

    CDialogBuilder builder;
    CControlUI* root = builder.Create(GetSkinFile().c_str(), this, &m_PaintManager);
    // Must be set before the SetWindowPos calls below: SWP_FRAMECHANGED makes the system send
    // WM_NCCALCSIZE, and OnNcCalcSize drops the frame only when this is true.
    m_bSkinned = root != nullptr;
    if (m_bSkinned) {
        const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                          (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        m_PaintManager.AttachDialog(root);
        const SIZE size = m_PaintManager.GetInitSize();
        // Without an initial size the window keeps its current one, but the call is still needed:
        // changed frame styles take effect only with SWP_FRAMECHANGED.
        if (size.cx > 0 && size.cy > 0)
            SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy,
                         SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        else
            SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                         SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE |
                             SWP_FRAMECHANGED);
    } else {
        // An empty window the player can still see and close, instead of nothing at all.
        const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CAPTION | WS_SYSMENU);
        RECT window;
        GetWindowRect(m_hWnd, &window);
        // The fallback size is a lower bound for each side: a window of 200 by 300 becomes 360 by
        // 300.
        SetWindowPos(m_hWnd, nullptr, 0, 0,
                     std::max<int>(window.right - window.left, kFallbackWidth),
                     std::max<int>(window.bottom - window.top, kFallbackHeight),
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // Reached from both branches, so an InitWindow override must cope with a failed layout, where
    // no root was attached. Notify can already be called while InitWindow runs.
    m_PaintManager.AddNotifier(this);
    InitWindow();
    return 0;
}

// A hook for derived windows: left unhandled, the message goes on down the chain in HandleMessage
// and the value returned here is dropped.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

// Claiming the message keeps the default procedure from drawing a title bar over the skin. TRUE on
// deactivation lets the change proceed; on activation the system ignores the result.
LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& bHandled)
{
    if (!m_bSkinned || IsIconic(m_hWnd))
        return 0;
    bHandled = true;
    return wParam == 0 ? TRUE : FALSE;
}

// Returning 0 with the proposed rectangle untouched makes the client area as large as the whole
// window.
LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = m_bSkinned;
    return 0;
}

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = m_bSkinned;
    return 0;
}

// With no system frame, this decides which parts of the skin act as border and caption. The resize
// border is tested first, so it wins where it overlaps the caption.
LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool& bHandled)
{
    if (!m_bSkinned)
        return 0;
    bHandled = true;
    // Screen coordinates are signed: a monitor left of the primary one can give x = -100, which
    // LOWORD would turn into 65436.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWnd, &pt);
    RECT client;
    GetClientRect(m_hWnd, &client);

    if (!IsZoomed(m_hWnd)) {
        const RECT& box = m_PaintManager.GetSizeBox();
        // The size box holds thicknesses, not positions. With 4 on both sides and a client width
        // of 400, x from 0 to 3 is the left border and 396 to 399 the right.
        const bool left = pt.x < client.left + box.left, right = pt.x >= client.right - box.right;
        const bool top = pt.y < client.top + box.top, bottom = pt.y >= client.bottom - box.bottom;
        // Corners come before edges, since a corner point also passes two edge tests.
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
    }
    // Inside the caption area the window is dragged, except over controls that take clicks.
    const RECT& caption = m_PaintManager.GetCaptionRect();
    // Left and right are margins from the client's sides, top and bottom are positions: {0,0,0,30}
    // makes rows 0 to 29 the caption over the full width.
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right &&
        pt.y >= caption.top && pt.y < caption.bottom) {
        CControlUI* control = m_PaintManager.FindControl(pt);
        if (!control || (!control->GetInterface(L"Button") && !control->GetInterface(L"Edit") &&
                         !control->GetInterface(L"ListItem") &&
                         !control->GetInterface(L"ScrollBar") && !control->GetInterface(L"Text")))
            return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& bHandled)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    MONITORINFO monitor = {sizeof monitor};
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    // Maximised, a borderless window covers the work area, not the task bar.
    info->ptMaxPosition.x = monitor.rcWork.left - monitor.rcMonitor.left;
    info->ptMaxPosition.y = monitor.rcWork.top - monitor.rcMonitor.top;
    info->ptMaxSize.x = monitor.rcWork.right - monitor.rcWork.left;
    info->ptMaxSize.y = monitor.rcWork.bottom - monitor.rcWork.top;
    const SIZE minimum = m_PaintManager.GetMinInfo();
    const SIZE maximum = m_PaintManager.GetMaxInfo();
    // A limit of zero or less leaves the value the system put there.
    if (minimum.cx > 0)
        info->ptMinTrackSize.x = minimum.cx;
    if (minimum.cy > 0)
        info->ptMinTrackSize.y = minimum.cy;
    if (maximum.cx > 0)
        info->ptMaxTrackSize.x = maximum.cx;
    if (maximum.cy > 0)
        info->ptMaxTrackSize.y = maximum.cy;
    // The limits are already written through lParam, so the later handlers may still see the
    // message.
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    bool handled = false;
    switch (uMsg) {
    case WM_CREATE:
        result = OnCreate(uMsg, wParam, lParam, handled);
        break;
    case WM_CLOSE:
        result = OnClose(uMsg, wParam, lParam, handled);
        break;
    case WM_DESTROY:
        result = OnDestroy(uMsg, wParam, lParam, handled);
        break;
    case WM_NCACTIVATE:
        result = OnNcActivate(uMsg, wParam, lParam, handled);
        break;
    case WM_NCCALCSIZE:
        result = OnNcCalcSize(uMsg, wParam, lParam, handled);
        break;
    case WM_NCPAINT:
        result = OnNcPaint(uMsg, wParam, lParam, handled);
        break;
    case WM_NCHITTEST:
        result = OnNcHitTest(uMsg, wParam, lParam, handled);
        break;
    case WM_GETMINMAXINFO:
        result = OnGetMinMaxInfo(uMsg, wParam, lParam, handled);
        break;
    case WM_SYSCOMMAND:
        result = OnSysCommand(uMsg, wParam, lParam, handled);
        break;
    case WM_MOUSEMOVE:
        result = OnMouseMove(uMsg, wParam, lParam, handled);
        break;
    case WM_KEYDOWN:
        result = OnKeyDown(uMsg, wParam, lParam, handled);
        break;
    default:
        break;
    }
    if (handled)
        return result;
    result = HandleCustomMessage(uMsg, wParam, lParam, handled);
    if (handled)
        return result;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void WindowImplBase::OnFinalMessage(HWND)
{
    m_PaintManager.RemovePreMessageFilter(this);
    m_PaintManager.RemoveNotifier(this);
}
