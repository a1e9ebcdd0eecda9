/*
 * Fills a skinned box with its title and message and turns a button click into a result.
 * CreateWithText stores the texts before it creates the window, because InitWindow reads them from
 * the object. InitWindow then calls AdjustButtons, where a concrete box may change the buttons.
 * Notify records the clicked button and closes the window.
 */
#include "CMessageWnd.h"

#include "CLabelUI.h"

#include <algorithm>

namespace {

constexpr DWORD kWhite = 0xFFFFFF;

void SetLabel(CPaintManagerUI& manager, const wchar_t* name, const std::wstring& text)
{
    CControlUI* control = manager.FindControl(name);
    if (!control)
        return;
    control->SetText(text.c_str());
    // The text is set on whatever control has the name; the colour only where the control offers
    // the label interface.
    if (auto* label = static_cast<CLabelUI*>(control->GetInterface(L"Label")))
        label->SetTextColor(kWhite);
}

} // namespace

HWND CMessageWnd::CreateWithText(HWND owner, LPCTSTR windowName, DWORD style, DWORD exStyle, int x,
                                 int y, int cx, int cy, HMENU menu, LPCTSTR title, LPCTSTR message)
{
    // A null text becomes an empty one, since std::wstring cannot be built from a null pointer.
    m_title = title ? title : L"";
    m_message = message ? message : L"";
    return Create(owner, windowName, style, exStyle, x, y, cx, cy, menu);
}

void CMessageWnd::InitWindow()
{
    SetLabel(m_PaintManager, L"header", m_title);
    // The program's messages carry tabs as spacing hints, but a label has no tab stops and would
    // draw each tab as a box; without them the lines start where their spaces put them.
    std::wstring shown = m_message;
    shown.erase(std::remove(shown.begin(), shown.end(), L'\t'), shown.end());
    SetLabel(m_PaintManager, L"messagebox", shown);
    AdjustButtons();
}

void CMessageWnd::KeepYesButtonAlone()
{
    if (CControlUI* cancel = m_PaintManager.FindControl(L"cancleBtn"))
        cancel->SetVisible(false);
    if (CControlUI* yes = m_PaintManager.FindControl(L"yesBtn"))
        yes->SetPos(RECT{60, 0, 160, 45});
}

void CMessageWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender)
        return;
    const CDuiString& name = msg.pSender->GetName();
    if (name == L"closebtn")
        m_result = ResultClose;
    else if (name == L"cancleBtn")
        m_result = ResultCancel;
    else if (name == L"yesBtn")
        m_result = ResultYes;
    else
        return;
    // Reached only from the three named buttons, with the result already stored.
    Close();
}
