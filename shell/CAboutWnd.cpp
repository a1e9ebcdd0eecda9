/*
 * Fills in the version label and colours the fixed lines when the window is set up, then waits for
 * the click that closes it.
 */
#include "CAboutWnd.h"

#include "CLabelUI.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFF;

CLabelUI* FindLabel(CPaintManagerUI& manager, const wchar_t* name)
{
    CControlUI* control = manager.FindControl(name);
    // Null for a missing control or one of another kind, so callers simply skip that label.
    return control ? static_cast<CLabelUI*>(control->GetInterface(L"Label")) : nullptr;
}

} // namespace

void CAboutWnd::InitWindow()
{
    if (CLabelUI* version = FindLabel(m_PaintManager, L"version")) {
        version->SetText(m_text.c_str());
        version->SetTextColor(kWhite);
    }
    for (const wchar_t* name : {L"aboutStr1", L"aboutStr2"})
        if (CLabelUI* line = FindLabel(m_PaintManager, name))
            line->SetTextColor(kWhite);
}

void CAboutWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender && msg.pSender->GetName() == L"closebtn")
        Close();
}
