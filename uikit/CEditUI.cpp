/*
 * Keeps a system edit window in step with a control of the kit. DoInit creates the window once the
 * manager has a paint window, and UpdateNative moves, shows or hides it after a change of place or
 * visibility. Typing comes back from the paint manager through OnNativeCommand, which copies the
 * text into m_sText. The setters store their value and forward it if the window exists, so they
 * also work before DoInit. A null m_hEdit means there is no native window, and the control paints
 * its own text.
 */
#include "CEditUI.h"

#include "CContainerUI.h"
#include "CPaintManagerUI.h"
#include "Handles.h"
#include "UiRender.h"

#include <oleacc.h>

#include <cwchar>
#include <string>

namespace {
constexpr wchar_t kPasswordChar = 0x25CF; // ●
}

struct CEditUI::Background {
    GdiBrush brush;
};

CEditUI::CEditUI()
{
    m_bKeyboardEnabled = true;
    m_dwBkColor = 0xFFFFFFFF;
    m_rcTextPadding = RECT{4, 2, 4, 2};
}

// m_hEdit, the brush and m_bSettingText start fresh: two controls must not own one window, and a
// clone gets its own in DoInit.
CEditUI::CEditUI(const CEditUI& other)
    : CLabelUI(other), m_bPasswordMode(other.m_bPasswordMode), m_bReadOnly(other.m_bReadOnly),
      m_iMaxChar(other.m_iMaxChar)
{
}

CEditUI::~CEditUI()
{
    DestroyNative();
}

void* CEditUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Edit") == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

// Clears m_hEdit and the manager's entry before the window goes, because DestroyWindow sends
// messages while it runs and they must not reach this control. IsWindow covers a handle whose
// parent window has already taken it down.
void CEditUI::DestroyNative()
{
    if (!m_hEdit)
        return;
    HWND edit = m_hEdit;
    m_hEdit = nullptr;
    if (m_pManager)
        m_pManager->UnregisterNativeWindow(edit);
    if (IsWindow(edit))
        DestroyWindow(edit);
}

void CEditUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    if (pManager != m_pManager)
        DestroyNative();
    CLabelUI::SetManager(pManager, pParent, bInit);
}

void CEditUI::DoInit()
{
    if (m_hEdit || !m_pManager || !m_pManager->GetPaintWindow())
        return;
    // WS_VISIBLE is left out and the size below is zero: the field stays unseen until UpdateNative
    // has worked out its place.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | ES_AUTOHSCROLL | ES_LEFT;
    if (m_bPasswordMode)
        style |= ES_PASSWORD;
    if (m_bReadOnly)
        style |= ES_READONLY;
    m_hEdit = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"EDIT", m_sText.c_str(), style, 0, 0, 0, 0,
                              m_pManager->GetPaintWindow(), nullptr, CPaintManagerUI::GetInstance(),
                              nullptr);
    if (!m_hEdit)
        return;
    // From here on the manager can route commands and colour requests to this control;
    // notifications sent during creation found no owner.
    m_pManager->RegisterNativeWindow(m_hEdit, this);
    SendMessageW(m_hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(m_pManager->GetFont(m_iFont)),
                 FALSE);
    SendMessageW(m_hEdit, EM_LIMITTEXT, static_cast<WPARAM>(m_iMaxChar), 0);
    if (m_bPasswordMode)
        SendMessageW(m_hEdit, EM_SETPASSWORDCHAR, kPasswordChar, 0);
    EnableWindow(m_hEdit, IsEnabled());
    UpdateNative();
}

void CEditUI::OnNativeWindowGone()
{
    m_hEdit = nullptr;
}

// Places the field in device pixels from the layout rectangle. With an item from 10 to 40, padding
// of 2 and a font height of 16, the inner box is 12 to 38, a line takes 18, and the field ends up
// at 16 to 34.
void CEditUI::UpdateNative()
{
    if (!m_hEdit || !m_pManager)
        return;
    RECT inner = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                  m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    // One line of text, centred in the field.
    const int line = m_pManager->GetFontHeight(m_pManager->GetFont(m_iFont)) + 2;
    if (inner.bottom - inner.top > line) {
        inner.top += (inner.bottom - inner.top - line) / 2;
        inner.bottom = inner.top + line;
    }
    // Shown only while the whole field is inside every container's visible area: a native window
    // cannot be clipped by our painting.
    bool shown = IsVisible() && !IsRectEmpty(&inner);
    for (CControlUI* parent = m_pParent; parent && shown; parent = parent->GetParent()) {
        if (auto* container = static_cast<CContainerUI*>(parent->GetInterface(L"Container"))) {
            const RECT content = container->GetContentRect();
            RECT overlap;
            // A container showing 0 to 100 and a field at 90 to 108 overlap in 90 to 100, which
            // differs from the field, so it is hidden.
            shown = IntersectRect(&overlap, &content, &inner) && EqualRect(&overlap, &inner);
        }
    }
    inner = m_pManager->DeviceRect(inner);
    // The window's fonts are made again when its scale changes.
    const HFONT font = m_pManager->GetFont(m_iFont);
    if (reinterpret_cast<HFONT>(SendMessageW(m_hEdit, WM_GETFONT, 0, 0)) != font)
        SendMessageW(m_hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowPos(m_hEdit, HWND_TOP, inner.left, inner.top, inner.right - inner.left,
                 inner.bottom - inner.top,
                 SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CEditUI::Place(RECT rc, bool bNeedInvalidate)
{
    CLabelUI::Place(rc, bNeedInvalidate);
    UpdateNative();
}

void CEditUI::SetVisible(bool bVisible)
{
    CLabelUI::SetVisible(bVisible);
    UpdateNative();
}

void CEditUI::SetInternVisible(bool bVisible)
{
    CLabelUI::SetInternVisible(bVisible);
    UpdateNative();
}

void CEditUI::SetEnabled(bool bEnable)
{
    CLabelUI::SetEnabled(bEnable);
    if (m_hEdit)
        EnableWindow(m_hEdit, bEnable);
}

void CEditUI::SetText(LPCTSTR pstrText)
{
    m_sText = pstrText ? pstrText : L"";
    if (m_hEdit) {
        // Text set by code is not typing: no "textchanged".
        m_bSettingText = true;
        // SetWindowTextW sends EN_CHANGE before it returns, so the flag is still set when
        // OnNativeCommand sees it.
        SetWindowTextW(m_hEdit, m_sText.c_str());
        m_bSettingText = false;
    }
    Invalidate();
}

void CEditUI::SetPasswordMode(bool bPasswordMode)
{
    m_bPasswordMode = bPasswordMode;
    if (m_hEdit) {
        SendMessageW(m_hEdit, EM_SETPASSWORDCHAR, bPasswordMode ? kPasswordChar : 0, 0);
        InvalidateRect(m_hEdit, nullptr, TRUE);
    }
    Invalidate();
}

void CEditUI::SetMaxChar(int uMax)
{
    // Zero or a negative limit turns into 255; EM_LIMITTEXT would take zero as the system's
    // largest limit.
    m_iMaxChar = uMax > 0 ? uMax : 255;
    if (m_hEdit)
        SendMessageW(m_hEdit, EM_LIMITTEXT, static_cast<WPARAM>(m_iMaxChar), 0);
}

void CEditUI::SetReadOnly(bool bReadOnly)
{
    m_bReadOnly = bReadOnly;
    if (m_hEdit)
        SendMessageW(m_hEdit, EM_SETREADONLY, bReadOnly, 0);
}

void CEditUI::SetFocus()
{
    if (m_hEdit && IsVisible() && IsEnabled())
        ::SetFocus(m_hEdit); // EN_SETFOCUS moves the kit's focus here
    else
        CLabelUI::SetFocus();
}

bool CEditUI::Activate()
{
    if (!IsActivatable())
        return false;
    SetFocus();
    return true;
}

void CEditUI::OnNativeCommand(WORD code)
{
    if (!m_pManager)
        return;
    switch (code) {
    case EN_CHANGE: {
        if (m_bSettingText || !m_hEdit)
            return;
        const int length = GetWindowTextLengthW(m_hEdit);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        // For "abc" the buffer has 4 characters, one for the terminator, and shrinks to the 3
        // copied; the reported length may be larger than the real one.
        text.resize(static_cast<std::size_t>(GetWindowTextW(m_hEdit, &text[0], length + 1)));
        m_sText = text;
        // m_sText is already up to date for handlers, and nothing of this object is touched
        // afterwards, as a handler may delete it.
        m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
        return;
    }
    case EN_SETFOCUS:
        m_pManager->SetFocus(this);
        return;
    default:
        return;
    }
}

HBRUSH CEditUI::OnNativeColor(HDC dc)
{
    // An alpha of zero counts as no colour and gives white. COLORREF keeps red in the low byte, so
    // 0xFF336699 is taken apart and becomes RGB(0x33, 0x66, 0x99).
    const DWORD background = (m_dwBkColor >> 24) ? m_dwBkColor : 0xFFFFFFFF;
    const COLORREF fill =
        RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF);
    const DWORD text = CurrentTextColor();
    ::SetTextColor(dc, RGB((text >> 16) & 0xFF, (text >> 8) & 0xFF, text & 0xFF));
    ::SetBkColor(dc, fill);
    // The system does not take over a brush returned for a colour message, so the control keeps it
    // alive and reuses it.
    if (!m_background || !m_background->brush)
        m_background.reset(new Background{GdiBrush(CreateSolidBrush(fill))});
    return m_background->brush.Get();
}

void CEditUI::PaintText(UiCanvas& canvas)
{
    if (m_hEdit)
        return; // the native field shows its own text
    PaintTextAs(canvas, m_bPasswordMode ? CDuiString(m_sText.size(), kPasswordChar) : m_sText);
}

void CEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    const std::wstring name = pstrName;
    bool flag = false;
    int number = 0;
    // A known name whose value does not parse falls through to the label, like an unknown name.
    if (name == L"password" && ParseAttributeBool(pstrValue, flag))
        SetPasswordMode(flag);
    else if (name == L"readonly" && ParseAttributeBool(pstrValue, flag))
        SetReadOnly(flag);
    else if (name == L"maxchar" && ParseAttributeInt(pstrValue, number))
        SetMaxChar(number);
    else if (name == L"bkcolor") {
        CLabelUI::SetAttribute(pstrName, pstrValue);
        m_background.reset();
    } else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

CDuiString CEditUI::AccessibleName() const
{
    // The text is the field's value, not its name.
    return m_sToolTip.empty() ? m_sName : m_sToolTip;
}

long CEditUI::AccessibleRole() const
{
    return ROLE_SYSTEM_TEXT;
}

long CEditUI::AccessibleState() const
{
    long state = CLabelUI::AccessibleState();
    if (m_bPasswordMode)
        state |= STATE_SYSTEM_PROTECTED;
    if (m_bReadOnly)
        state |= STATE_SYSTEM_READONLY;
    return state;
}

CDuiString CEditUI::AccessibleValue() const
{
    return m_bPasswordMode ? CDuiString() : m_sText;
}

CDuiString CEditUI::AccessibleDefaultAction() const
{
    return IsActivatable() ? L"Focus" : L"";
}
