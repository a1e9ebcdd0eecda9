#include "CSettingsWnd.h"

#include "CControlUI.h"
#include "CDialogBuilder.h"
#include "Handles.h"

namespace {

// Popup, visible, clipping siblings and children; a tool window (no task-bar button).
constexpr DWORD kMenuStyle = 0x96000000;
constexpr DWORD kMenuExStyle = 0x80;
constexpr int kRoundCorner = 3;
// The layout's outer margin that the window region cuts away.
constexpr int kCutMargin = 8;

} // namespace

CSettingsWnd::CSettingsWnd(CControlUI* anchor, std::wstring layout, int x, int y)
    : m_anchor(anchor), m_anchorLife(anchor->Life()), m_x(x), m_y(y), m_layout(std::move(layout))
{
}

CSettingsWnd::~CSettingsWnd() = default;

int ShowMenu(CControlUI* anchor, const wchar_t* layout, int x, int y, HWND* menuWindow)
{
    if (menuWindow)
        *menuWindow = nullptr;
    if (!anchor || !layout || !*layout)
        return 0;
    HWND owner = anchor->GetManager() ? anchor->GetManager()->GetPaintWindow() : nullptr;
    if (!owner)
        return 0;

    auto* menu = new CSettingsWnd(anchor, layout, x, y);
    // A window that fails after its first message has already deleted the object.
    const LifeToken life = menu->m_life.Token();
    HWND window = menu->Create(owner, nullptr, kMenuStyle, kMenuExStyle);
    if (!window) {
        if (life.Alive())
            delete menu;
        return 0;
    }
    menu->ShowWindow(true, true);
    ::SetFocus(window);
    if (menuWindow)
        *menuWindow = window;
    return 1;
}

void CSettingsWnd::ApplyRegion(int width, int height)
{
    // The margin is in layout units, like the layout that leaves it.
    const int margin = m_PaintManager.Scale().ToDevice(kCutMargin);
    if (width <= 2 * margin || height <= 2 * margin)
        return;
    const SIZE corner = m_PaintManager.GetRoundCorner();
    GdiRegion region(CreateRoundRectRgn(margin, margin, width - margin + 1, height - margin + 1,
                                        corner.cx, corner.cy));
    // The system owns the region once it takes it.
    if (region && SetWindowRgn(m_hWnd, region.Get(), TRUE))
        region.Release();
}

LRESULT CSettingsWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    switch (uMsg) {
    case WM_CREATE: {
        m_PaintManager.Init(m_hWnd);
        CDialogBuilder builder;
        m_PaintManager.AttachDialog(builder.Create(m_layout.c_str(), nullptr, &m_PaintManager));
        m_PaintManager.AddNotifier(this);
        m_PaintManager.SetRoundCorner(kRoundCorner, kRoundCorner);
        // The layout's size is only a request to the kit: the window takes it here. A layout
        // that did not load leaves an empty window of no size.
        const SIZE size = m_PaintManager.GetInitSize();
        const UINT sizing = size.cx > 0 && size.cy > 0 ? 0 : SWP_NOSIZE;
        SetWindowPos(m_hWnd, HWND_TOPMOST, m_x, m_y, size.cx, size.cy, SWP_NOACTIVATE | sizing);
        return 0;
    }
    case WM_SIZE: {
        // The kit lays out and rounds the whole window; the menu then cuts its margin away.
        const bool handled = m_PaintManager.MessageHandler(uMsg, wParam, lParam, result);
        if (wParam != SIZE_MINIMIZED)
            ApplyRegion(LOWORD(lParam), HIWORD(lParam));
        return handled ? result : CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    case WM_KILLFOCUS:
        if (reinterpret_cast<HWND>(wParam) != m_hWnd)
            Close();
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            Close();
        return 0;
    case WM_MOUSEWHEEL:
        return 0;
    default:
        break;
    }
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CSettingsWnd::OnFinalMessage(HWND)
{
    delete this;
}

void CSettingsWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType == DUI_MSGTYPE_ITEMSELECT) {
        Close();
    } else if (msg.sType == DUI_MSGTYPE_ITEMCLICK && msg.pSender && m_anchor &&
               m_anchorLife.Alive()) {
        if (CPaintManagerUI* target = m_anchor->GetManager())
            target->SendNotify(m_anchor, msg.pSender->GetName().c_str(), 0, 0, true);
    }
}
