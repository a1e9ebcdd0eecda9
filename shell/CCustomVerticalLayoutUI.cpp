#include "CCustomVerticalLayoutUI.h"

#include "CPaintManagerUI.h"
#include "CScrollBarUI.h"

#include <cwchar>

void* CCustomVerticalLayoutUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"CustomVerticalLayout") == 0)
        return this;
    return CVerticalLayoutUI::GetInterface(pstrName);
}

void CCustomVerticalLayoutUI::SetScrollPos(SIZE szPos)
{
    // Sent, not posted: the window sees the position before the content moves.
    if (m_pManager && m_pManager->GetPaintWindow())
        ::SendMessageW(m_pManager->GetPaintWindow(), kLayoutScrolledMessage,
                       static_cast<WPARAM>(static_cast<INT_PTR>(szPos.cy)), 0);
    CVerticalLayoutUI::SetScrollPos(szPos);
}

void CCustomVerticalLayoutUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired)
{
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        m_pHorizontalScrollBar->Place(RECT{rc.left, rc.bottom, rc.right,
                                           rc.bottom + m_pHorizontalScrollBar->GetFixedHeight()},
                                      false);

    CScrollBarUI* bar = m_pVerticalScrollBar.get();
    if (!bar)
        return;
    const int view = rc.bottom - rc.top;
    if (cyRequired > view && !bar->IsVisible()) {
        // The bar takes room from the content: lay out again with it shown.
        bar->SetVisible(true);
        bar->SetScrollRange(cyRequired - view);
        bar->SetScrollPos(0);
        m_bScrollProcess = true;
        Place(m_rcItem, false);
        m_bScrollProcess = false;
        return;
    }
    if (!bar->IsVisible())
        return;

    const int overflow = cyRequired - view;
    if (overflow <= 0 && !m_bScrollProcess) {
        bar->SetVisible(false);
        bar->SetScrollPos(0);
        bar->SetScrollRange(0);
        Place(m_rcItem, false);
        return;
    }
    bar->Place(RECT{rc.right, rc.top, rc.right + bar->GetFixedWidth(), rc.bottom}, false);
    if (bar->GetScrollRange() == overflow)
        return;
    const int position = bar->GetScrollPos();
    // The range follows the content, so that rows added or removed later stay reachable.
    bar->SetScrollRange(overflow > 0 ? overflow : 0);
    if (bar->GetScrollRange() == 0) {
        bar->SetVisible(false);
        bar->SetScrollPos(0);
    }
    if (position > bar->GetScrollPos())
        Place(m_rcItem, false); // the content shrank under the old position
}
