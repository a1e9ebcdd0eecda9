/*
 * Adds a lasting selected state to a button and lets the members of a named group deselect each
 * other. The groups live in the paint manager as lists of plain pointers, so SetManager, SetGroup
 * and the destructor keep this option's entry in step with its name and manager. Activate runs the
 * click handlers and then calls Selected, which updates the flag, deselects the other members and
 * sends the event. Handlers may delete options along the way, so both methods hold a life token.
 */
#include "COptionUI.h"

#include "CPaintManagerUI.h"
#include "UiRender.h"

#include <oleacc.h>

#include <algorithm>
#include <cwchar>
#include <string>

COptionUI::~COptionUI()
{
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
}

void* COptionUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Option") == 0)
        return this;
    return CButtonUI::GetInterface(pstrName);
}

void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    // Leaves the old manager's group while m_pManager still points to it; joining waits until the
    // base has stored the new one. Joining twice does no harm, as AddOptionGroup skips duplicates.
    if (m_pManager && m_pManager != pManager && !m_sGroupName.empty())
        m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
    CButtonUI::SetManager(pManager, pParent, bInit);
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
}

void COptionUI::SetGroup(LPCTSTR pStrGroupName)
{
    const CDuiString group = pStrGroupName ? pStrGroupName : L"";
    if (group == m_sGroupName)
        return;
    // The entry is filed under the old name, so it has to go before m_sGroupName changes.
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
    m_sGroupName = group;
    if (m_pManager && !m_sGroupName.empty())
        m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
}

void COptionUI::Selected(bool bSelected, bool bTriggerEvent)
{
    // No change means no event and no walk through the group.
    if (m_bSelected == bSelected)
        return;
    m_bSelected = bSelected;
    if (bSelected)
        m_uButtonState |= UISTATE_SELECTED;
    else
        m_uButtonState &= ~UISTATE_SELECTED;
    Invalidate();
    const LifeToken life = Life();
    if (bSelected && m_pManager && !m_sGroupName.empty()) {
        if (const std::vector<CControlUI*>* group =
                m_pManager->GetOptionGroup(m_sGroupName.c_str())) {
            // A copy, because handlers run inside the loop and may change the group or erase it
            // from the table.
            const std::vector<CControlUI*> members = *group;
            for (CControlUI* member : members) {
                if (member == this)
                    continue;
                // Still in the group: an earlier member's handler may have removed it.
                const std::vector<CControlUI*>* now =
                    m_pManager->GetOptionGroup(m_sGroupName.c_str());
                if (!now || std::find(now->begin(), now->end(), member) == now->end())
                    continue;
                // With A selected and B clicked, A turns off and sends "selectchanged" first, then
                // B sends its own. The cast relies on groups holding options alone.
                static_cast<COptionUI*>(member)->Selected(false, bTriggerEvent);
                if (!life.Alive())
                    return;
            }
        }
    }
    if (bTriggerEvent && m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
}

bool COptionUI::Activate()
{
    const LifeToken life = Life();
    if (!CButtonUI::Activate())
        return false;
    // Every "click" handler has run; a handler may even have deleted this option.
    if (!life.Alive())
        return true;
    // A click on the selected member of a group leaves it selected; without a group the state
    // flips.
    if (!m_sGroupName.empty())
        Selected(true);
    else
        Selected(!m_bSelected);
    return true;
}

void COptionUI::SetSelectedImage(LPCTSTR pStrImage)
{
    m_sSelectedImage = pStrImage ? pStrImage : L"";
    Invalidate();
}

void COptionUI::SetSelectedHotImage(LPCTSTR pStrImage)
{
    m_sSelectedHotImage = pStrImage ? pStrImage : L"";
    Invalidate();
}

void COptionUI::SetSelectedTextColor(DWORD argb)
{
    m_dwSelectedTextColor = argb;
    Invalidate();
}

void COptionUI::SetSelectedBkColor(DWORD argb)
{
    m_dwSelectedBkColor = argb;
    Invalidate();
}

DWORD COptionUI::CurrentTextColor() const
{
    if (m_bSelected && IsEnabled() && m_dwSelectedTextColor)
        return m_dwSelectedTextColor;
    return CButtonUI::CurrentTextColor();
}

void COptionUI::PaintBkColor(UiCanvas& canvas)
{
    if (m_bSelected && m_dwSelectedBkColor)
        canvas.FillColor(m_rcItem, m_dwSelectedBkColor);
    else
        CButtonUI::PaintBkColor(canvas);
}

void COptionUI::PaintStatusImage(UiCanvas& canvas)
{
    if (m_bSelected) {
        // The hot image is tried first, then the plain selected one; if neither is drawn, the
        // button's own images are used.
        const bool drawn =
            ((m_uButtonState & UISTATE_HOT) && DrawImage(canvas, m_sSelectedHotImage)) ||
            DrawImage(canvas, m_sSelectedImage);
        if (drawn) {
            DrawImage(canvas, m_sForeImage);
            return;
        }
    }
    CButtonUI::PaintStatusImage(canvas);
}

// The "selected" attribute changes the state without an event, so loading a layout does not look
// like a click to handlers.
void COptionUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    const std::wstring name = pstrName;
    bool flag = false;
    DWORD colour = 0;
    if (name == L"group")
        SetGroup(pstrValue);
    else if (name == L"selected" && ParseAttributeBool(pstrValue, flag))
        Selected(flag, false);
    else if (name == L"selectedimage")
        SetSelectedImage(pstrValue);
    else if (name == L"selectedhotimage")
        SetSelectedHotImage(pstrValue);
    else if (name == L"selectedtextcolor" && ParseAttributeColor(pstrValue, colour))
        SetSelectedTextColor(colour);
    else if (name == L"selectedbkcolor" && ParseAttributeColor(pstrValue, colour))
        SetSelectedBkColor(colour);
    else
        CButtonUI::SetAttribute(pstrName, pstrValue);
}

long COptionUI::AccessibleRole() const
{
    return m_sGroupName.empty() ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_RADIOBUTTON;
}

long COptionUI::AccessibleState() const
{
    return CButtonUI::AccessibleState() | (m_bSelected ? STATE_SYSTEM_CHECKED : 0);
}

CDuiString COptionUI::AccessibleDefaultAction() const
{
    if (!IsActivatable())
        return L"";
    if (!m_sGroupName.empty())
        return L"Select";
    return m_bSelected ? L"Uncheck" : L"Check";
}
