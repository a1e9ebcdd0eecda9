/*
 * Turns pointer and key events into button state and a click notification, and paints the button
 * from that state. DoEvent keeps the hot, pushed and captured bits in m_uButtonState; the text
 * colour, background, image and accessibility methods read them back. A press inside the button
 * sets the captured bit, and a later release clicks only if that bit is set and the pointer is
 * inside. Mouse and keyboard both end in Activate, which sends the notification. Unset colours and
 * images fall back to less specific ones.
 */
#include "CButtonUI.h"

#include "CPaintManagerUI.h"
#include "UiRender.h"

#include <oleacc.h>

#include <cwchar>
#include <string>

CButtonUI::CButtonUI()
{
    m_bKeyboardEnabled = true;
    m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

// Copies the look but only the disabled and selected bits. Hot, pushed and captured belong to a
// pointer interaction with the original: a source that is hot, pushed and selected gives a copy
// that is only selected.
CButtonUI::CButtonUI(const CButtonUI& other)
    : CLabelUI(other), m_uButtonState(other.m_uButtonState & (UISTATE_DISABLED | UISTATE_SELECTED)),
      m_sNormalImage(other.m_sNormalImage), m_sHotImage(other.m_sHotImage),
      m_sPushedImage(other.m_sPushedImage), m_sFocusedImage(other.m_sFocusedImage),
      m_sDisabledImage(other.m_sDisabledImage), m_sForeImage(other.m_sForeImage),
      m_dwHotTextColor(other.m_dwHotTextColor), m_dwPushedTextColor(other.m_dwPushedTextColor),
      m_dwHotBkColor(other.m_dwHotBkColor), m_dwPushedBkColor(other.m_dwPushedBkColor)
{
}

// The result is a void pointer to the CButtonUI itself, so a caller that asked for "Button" must
// cast it back to exactly that type. A null name goes on to the base class.
void* CButtonUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Button") == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

// The base class decides first whether activation is allowed. Without a manager nothing is sent,
// yet the result is still true. A notified handler may delete the button, so no member may be
// touched after SendNotify.
bool CButtonUI::Activate()
{
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
    return true;
}

void CButtonUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // Drops a press in progress: if the button is disabled while held and enabled again before the
    // release, the captured bit is gone and the release does not click.
    if (!bEnable)
        m_uButtonState &= ~(UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED);
}

void CButtonUI::SetNormalImage(LPCTSTR pStrImage)
{
    // A null pointer is stored as an empty string, so passing null clears the image. The other
    // image setters do the same.
    m_sNormalImage = pStrImage ? pStrImage : L"";
    Invalidate();
}

void CButtonUI::SetHotImage(LPCTSTR pStrImage)
{
    m_sHotImage = pStrImage ? pStrImage : L"";
    Invalidate();
}

void CButtonUI::SetPushedImage(LPCTSTR pStrImage)
{
    m_sPushedImage = pStrImage ? pStrImage : L"";
    Invalidate();
}

void CButtonUI::SetFocusedImage(LPCTSTR pStrImage)
{
    m_sFocusedImage = pStrImage ? pStrImage : L"";
    Invalidate();
}

void CButtonUI::SetDisabledImage(LPCTSTR pStrImage)
{
    m_sDisabledImage = pStrImage ? pStrImage : L"";
    Invalidate();
}

void CButtonUI::SetForeImage(LPCTSTR pStrImage)
{
    m_sForeImage = pStrImage ? pStrImage : L"";
    Invalidate();
}

// Zero means "not set" to the code that reads this colour, so it cannot be used as a real value.
// The same holds for the other three state colours.
void CButtonUI::SetHotTextColor(DWORD argb)
{
    m_dwHotTextColor = argb;
    Invalidate();
}

void CButtonUI::SetPushedTextColor(DWORD argb)
{
    m_dwPushedTextColor = argb;
    Invalidate();
}

void CButtonUI::SetHotBkColor(DWORD argb)
{
    m_dwHotBkColor = argb;
    Invalidate();
}

void CButtonUI::SetPushedBkColor(DWORD argb)
{
    m_dwPushedBkColor = argb;
    Invalidate();
}

void CButtonUI::DoEvent(TEventUI& event)
{
    // A disabled button starts no new interaction, but leave and release still clear leftover
    // pointer bits before the base class gets the event.
    if (!IsEnabled()) {
        if (event.Type == UIEVENT_MOUSELEAVE || event.Type == UIEVENT_BUTTONUP)
            m_uButtonState &= ~(UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED);
        CLabelUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_MOUSEENTER:
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        // Only the hot bit goes. The captured bit stays, so the user can drag out, come back and
        // release inside for a click.
        m_uButtonState &= ~UISTATE_HOT;
        Invalidate();
        return;
    case UIEVENT_BUTTONDOWN:
    // Windows replaces the second press of a quick pair with a double-click message. Treating it
    // as a press makes two fast clicks give two notifications.
    case UIEVENT_DBLCLICK:
        if (PtInRect(&m_rcItem, event.ptMouse)) {
            m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        // While captured, the pushed look follows the pointer in and out of the button. Moves
        // without a prior press change nothing.
        if (m_uButtonState & UISTATE_CAPTURED) {
            const bool inside = PtInRect(&m_rcItem, event.ptMouse) != FALSE;
            const UINT pushed = inside ? static_cast<UINT>(UISTATE_PUSHED) : 0u;
            // Repaints only when the pointer crosses the edge, not on each move.
            if ((m_uButtonState & UISTATE_PUSHED) != pushed) {
                m_uButtonState = (m_uButtonState & ~UISTATE_PUSHED) | pushed;
                Invalidate();
            }
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & UISTATE_CAPTURED) {
            const bool inside = PtInRect(&m_rcItem, event.ptMouse) != FALSE;
            // Both bits are cleared before Activate, because the object may no longer exist
            // afterwards. The position was tested first for the same reason.
            m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
            Invalidate();
            if (inside)
                Activate(); // may delete this control: nothing after it
        }
        return;
    case UIEVENT_KEYDOWN:
        if (event.chKey == VK_SPACE || event.chKey == VK_RETURN) {
            // Keys activate on the way down and never set the pushed bit. The return keeps the
            // base class from being called on a button that the handler may have deleted.
            Activate();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

DWORD CButtonUI::CurrentTextColor() const
{
    if (!IsEnabled())
        return CLabelUI::CurrentTextColor();
    // Pushed is tested before hot, and each counts only if its colour is non-zero. A button that
    // is both, with no pushed colour but a hot one, therefore shows the hot colour; with neither
    // set it uses the plain text colour.
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor)
        return m_dwPushedTextColor;
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor)
        return m_dwHotTextColor;
    return m_dwTextColor;
}

// Follows the same order as CurrentTextColor and fills once at most here; the base class paints
// the background when disabled or when no state colour applies.
void CButtonUI::PaintBkColor(UiCanvas& canvas)
{
    if (IsEnabled() && (m_uButtonState & UISTATE_PUSHED) && m_dwPushedBkColor)
        canvas.FillColor(m_rcItem, m_dwPushedBkColor);
    else if (IsEnabled() && (m_uButtonState & UISTATE_HOT) && m_dwHotBkColor)
        canvas.FillColor(m_rcItem, m_dwHotBkColor);
    else
        CLabelUI::PaintBkColor(canvas);
}

void CButtonUI::PaintStatusImage(UiCanvas& canvas)
{
    // The most specific image that exists for the state; the normal image otherwise.
    bool drawn = false;
    // DrawImage reports whether it drew, which drives the fallback. Pushed tries its own image and
    // then the hot one. Focus is considered only when the button is neither pushed nor hot, so a
    // hot button without a hot image goes straight to the normal image.
    if (!IsEnabled())
        drawn = DrawImage(canvas, m_sDisabledImage);
    else if (m_uButtonState & UISTATE_PUSHED)
        drawn = DrawImage(canvas, m_sPushedImage) || DrawImage(canvas, m_sHotImage);
    else if (m_uButtonState & UISTATE_HOT)
        drawn = DrawImage(canvas, m_sHotImage);
    else if (IsFocused())
        drawn = DrawImage(canvas, m_sFocusedImage);
    if (!drawn)
        DrawImage(canvas, m_sNormalImage);
    // Drawn last and in every state, so it lies over whichever status image was chosen.
    DrawImage(canvas, m_sForeImage);
}

// A colour that fails to parse makes its condition false, so the chain runs on and the base class
// receives the attribute instead of the colour being changed.
void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    const std::wstring name = pstrName;
    DWORD colour = 0;
    if (name == L"normalimage")
        SetNormalImage(pstrValue);
    else if (name == L"hotimage")
        SetHotImage(pstrValue);
    else if (name == L"pushedimage")
        SetPushedImage(pstrValue);
    else if (name == L"focusedimage")
        SetFocusedImage(pstrValue);
    else if (name == L"disabledimage")
        SetDisabledImage(pstrValue);
    else if (name == L"foreimage")
        SetForeImage(pstrValue);
    else if (name == L"hottextcolor" && ParseAttributeColor(pstrValue, colour))
        SetHotTextColor(colour);
    else if (name == L"pushedtextcolor" && ParseAttributeColor(pstrValue, colour))
        SetPushedTextColor(colour);
    else if (name == L"hotbkcolor" && ParseAttributeColor(pstrValue, colour))
        SetHotBkColor(colour);
    else if (name == L"pushedbkcolor" && ParseAttributeColor(pstrValue, colour))
        SetPushedBkColor(colour);
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

long CButtonUI::AccessibleRole() const
{
    return ROLE_SYSTEM_PUSHBUTTON;
}

// Adds to the base class's flags rather than replacing them, so whatever it reports is kept.
long CButtonUI::AccessibleState() const
{
    long state = CLabelUI::AccessibleState();
    if (m_uButtonState & UISTATE_HOT)
        state |= STATE_SYSTEM_HOTTRACKED;
    if (m_uButtonState & UISTATE_PUSHED)
        state |= STATE_SYSTEM_PRESSED;
    return state;
}

CDuiString CButtonUI::AccessibleDefaultAction() const
{
    return IsActivatable() ? L"Press" : L"";
}
