/*
 * Turns mouse and keyboard input into a click and a single selection among sibling items. DoEvent
 * keeps the hot state and calls Activate on a release inside the item, on Enter or on Space.
 * Select clears the siblings through the parent container before it reports the new selection. The
 * paint methods read the two flags, with selected ahead of hot.
 */
#include "CListItemUI.h"

#include "CContainerUI.h"
#include "CPaintManagerUI.h"
#include "UiRender.h"

#include <oleacc.h>

#include <cwchar>
#include <string>

CListItemUI::CListItemUI()
{
    m_bKeyboardEnabled = true;
    m_rcTextPadding = RECT{8, 0, 8, 0};
}

void* CListItemUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"ListItem") == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

void CListItemUI::Select(bool bSelect, bool bTriggerEvent)
{
    // An item that is already selected sends no second "itemselect".
    if (m_bSelected == bSelect)
        return;
    m_bSelected = bSelect;
    Invalidate();
    if (bSelect && m_pParent) {
        if (auto* container = static_cast<CContainerUI*>(m_pParent->GetInterface(L"Container"))) {
            for (int i = 0; i < container->GetCount(); ++i) {
                auto* sibling =
                    static_cast<CListItemUI*>(container->GetItemAt(i)->GetInterface(L"ListItem"));
                // Deselecting a sibling cannot come back to this item, because the loop runs for a
                // true bSelect; it sends no event either.
                if (sibling && sibling != this)
                    sibling->Select(false, false);
            }
        }
    }
    if (bSelect && bTriggerEvent && m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT);
}

bool CListItemUI::Activate()
{
    if (!IsActivatable() || !m_pManager)
        return false;
    // An "itemclick" handler may delete this item, so the token is taken before the notification
    // and asked after it.
    const LifeToken life = Life();
    m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMCLICK);
    if (life.Alive())
        Select(true);
    return true;
}

void CListItemUI::DoEvent(TEventUI& event)
{
    if (!IsEnabled()) {
        CLabelUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_MOUSEENTER:
        m_bHot = true;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        m_bHot = false;
        Invalidate();
        return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        return;
    case UIEVENT_BUTTONUP:
        // The manager captures the mouse during a press, so a release elsewhere arrives here too
        // and counts as no click.
        if (PtInRect(&m_rcItem, event.ptMouse))
            Activate(); // may delete this item
        return;
    case UIEVENT_KEYDOWN:
        if (event.chKey == VK_RETURN || event.chKey == VK_SPACE) {
            Activate();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

void CListItemUI::PaintBkColor(UiCanvas& canvas)
{
    // A colour of zero means unset, so a selected item without its own colour can still show the
    // hot one.
    if (m_bSelected && m_dwSelectedBkColor)
        canvas.FillColor(m_rcItem, m_dwSelectedBkColor);
    else if (m_bHot && m_dwHotBkColor)
        canvas.FillColor(m_rcItem, m_dwHotBkColor);
    else
        CLabelUI::PaintBkColor(canvas);
}

void CListItemUI::PaintStatusImage(UiCanvas& canvas)
{
    // A selected image that is not drawn leaves the hot image its turn.
    if (m_bSelected && DrawImage(canvas, m_sSelectedImage))
        return;
    if (m_bHot)
        DrawImage(canvas, m_sHotImage);
}

void CListItemUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    const std::wstring name = pstrName;
    DWORD colour = 0;
    if (name == L"hotbkcolor" && ParseAttributeColor(pstrValue, colour))
        m_dwHotBkColor = colour;
    else if (name == L"selectedbkcolor" && ParseAttributeColor(pstrValue, colour))
        m_dwSelectedBkColor = colour;
    else if (name == L"hotimage")
        m_sHotImage = pstrValue;
    else if (name == L"selectedimage")
        m_sSelectedImage = pstrValue;
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

long CListItemUI::AccessibleRole() const
{
    return ROLE_SYSTEM_LISTITEM;
}

long CListItemUI::AccessibleState() const
{
    long state = CLabelUI::AccessibleState() | STATE_SYSTEM_SELECTABLE;
    if (m_bSelected)
        state |= STATE_SYSTEM_SELECTED;
    if (m_bHot)
        state |= STATE_SYSTEM_HOTTRACKED;
    return state;
}

CDuiString CListItemUI::AccessibleDefaultAction() const
{
    return IsActivatable() ? L"Click" : L"";
}
