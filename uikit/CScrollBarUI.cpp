/*
 * Turns a container's scroll range and position into the rectangles of a thumb and two arrow
 * buttons, and turns mouse events back into scroll requests to that container. UpdateThumb derives
 * the three rectangles that DoEvent tests and DoPaint draws, so a change of range, position,
 * buttons or size has to run it again. Input does not store a new position here: it goes to the
 * owner through ScrollTo or the Line methods, and m_nScrollPos changes only in SetScrollPos and
 * SetScrollRange.
 */
#include "CScrollBarUI.h"

#include "BoxLayout.h"
#include "CContainerUI.h"
#include "CPaintManagerUI.h"
#include "UiRender.h"

#include <oleacc.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace {
// The shortest thumb, so that it can still be grabbed when the content is very long; UpdateThumb
// lowers it on a track shorter than this.
constexpr int kMinThumb = 16;
}

CScrollBarUI::CScrollBarUI()
{
    // The same thickness both ways, so it holds whichever way SetHorizontal turns the bar later.
    m_cxFixed = 14;
    m_cyFixed = 14;
}

void* CScrollBarUI::GetInterface(LPCTSTR pstrName)
{
    // The pointer handed out is a CScrollBarUI, so the caller must cast the void pointer back to
    // exactly that type.
    if (pstrName && std::wcscmp(pstrName, L"ScrollBar") == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

void CScrollBarUI::SetHorizontal(bool bHorizontal)
{
    // The rectangles keep the old direction until the next Place, for which the parent's layout is
    // asked.
    m_bHorizontal = bHorizontal;
    NeedParentUpdate();
}

void CScrollBarUI::SetScrollRange(int nRange)
{
    // A negative range counts as 0, nothing to scroll. The position is clamped again because a
    // smaller range may no longer reach it.
    m_nRange = std::max(0, nRange);
    m_nScrollPos = ClampScrollPos(m_nScrollPos, m_nRange);
    UpdateThumb();
    Invalidate();
}

void CScrollBarUI::SetScrollPos(int nPos)
{
    // Does not call the owner, so a container can report its own scrolling here without starting a
    // loop.
    m_nScrollPos = ClampScrollPos(nPos, m_nRange);
    UpdateThumb();
    Invalidate();
}

void CScrollBarUI::SetShowButton1(bool bShow)
{
    m_bShowButton1 = bShow;
    UpdateThumb();
    Invalidate();
}

void CScrollBarUI::SetShowButton2(bool bShow)
{
    m_bShowButton2 = bShow;
    UpdateThumb();
    Invalidate();
}

// The length of the owner's content area along the bar, or 0 without an owner; both callers raise
// it to at least 1.
int CScrollBarUI::ViewLength() const
{
    if (!m_pOwner)
        return 0;
    const RECT content = m_pOwner->GetContentRect();
    return m_bHorizontal ? content.right - content.left : content.bottom - content.top;
}

void CScrollBarUI::Place(RECT rc, bool bNeedInvalidate)
{
    // The base comes first: UpdateThumb works from m_rcItem, which has to hold the new rectangle
    // by then.
    CControlUI::Place(rc, bNeedInvalidate);
    UpdateThumb();
}

// The thumb is to the track as the view is to view plus range, and its offset maps positions 0 to
// m_nRange onto the part of the track it leaves free. A vertical bar 14 wide and 228 long has a
// track of 200 between its buttons; with a view of 300 and a range of 100 the thumb is 150 long,
// and position 50 puts it 25 below the track's start.
void CScrollBarUI::UpdateThumb()
{
    const RECT& rc = m_rcItem;
    const int thickness = m_bHorizontal ? rc.bottom - rc.top : rc.right - rc.left;
    const int length = m_bHorizontal ? rc.right - rc.left : rc.bottom - rc.top;
    // As long as the bar is thick, but at most half its length, so the two buttons cannot overlap:
    // a bar of 14 by 20 gets two buttons of 10 and no track.
    const int button1 = m_bShowButton1 ? std::min(thickness, length / 2) : 0;
    const int button2 = m_bShowButton2 ? std::min(thickness, length / 2) : 0;
    const int start = (m_bHorizontal ? rc.left : rc.top) + button1;
    const int end = (m_bHorizontal ? rc.right : rc.bottom) - button2;
    const int track = std::max(0, end - start);
    const int view = std::max(1, ViewLength());
    int thumb = track;
    // Without a range the thumb fills the track. With a track of 200, a view of 100 and a range of
    // 9900 the share would be 2, so the minimum of 16 applies. The products are 64 bits wide
    // because track times view or position can exceed an int.
    if (m_nRange > 0)
        thumb = std::max(std::min(kMinThumb, track),
                         static_cast<int>(static_cast<long long>(track) * view /
                                          (static_cast<long long>(view) + m_nRange)));
    const int offset =
        m_nRange > 0
            ? static_cast<int>(static_cast<long long>(track - thumb) * m_nScrollPos / m_nRange)
            : 0;
    // A hidden button gets a rectangle of no length, so it takes nothing from the track that
    // DoEvent measures during a drag.
    if (m_bHorizontal) {
        m_rcButton1 = RECT{rc.left, rc.top, rc.left + button1, rc.bottom};
        m_rcButton2 = RECT{rc.right - button2, rc.top, rc.right, rc.bottom};
        m_rcThumb = RECT{start + offset, rc.top, start + offset + thumb, rc.bottom};
    } else {
        m_rcButton1 = RECT{rc.left, rc.top, rc.right, rc.top + button1};
        m_rcButton2 = RECT{rc.left, rc.bottom - button2, rc.right, rc.bottom};
        m_rcThumb = RECT{rc.left, start + offset, rc.right, start + offset + thumb};
    }
}

// Changes only this bar's axis and keeps the owner's other one. The position is passed on
// unclamped: a page up from 30 with a view of 100 asks for -70.
void CScrollBarUI::ScrollTo(int position)
{
    if (!m_pOwner)
        return;
    SIZE pos = m_pOwner->GetScrollPos();
    if (m_bHorizontal)
        pos.cx = position;
    else
        pos.cy = position;
    m_pOwner->SetScrollPos(pos);
}

void CScrollBarUI::DoEvent(TEventUI& event)
{
    // MOUSELEAVE is handled even when disabled, or a bar disabled under the pointer would keep its
    // hot look.
    if (!IsEnabled() && event.Type != UIEVENT_MOUSELEAVE) {
        CControlUI::DoEvent(event);
        return;
    }
    const POINT pt = event.ptMouse;
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    // The second press of a fast pair arrives as a double click; taking it as a press keeps quick
    // clicks on an arrow from losing steps.
    case UIEVENT_DBLCLICK:
        if (PtInRect(&m_rcThumb, pt)) {
            // Moves are measured from this point and position, not from the previous move, so
            // rounding does not add up during a drag.
            m_bDragging = true;
            m_ptDragStart = pt;
            m_nDragStartPos = m_nScrollPos;
            m_uThumbState |= UISTATE_PUSHED;
        } else if (m_bShowButton1 && PtInRect(&m_rcButton1, pt)) {
            m_uButton1State |= UISTATE_PUSHED;
            if (m_pOwner)
                m_bHorizontal ? m_pOwner->LineLeft() : m_pOwner->LineUp();
        } else if (m_bShowButton2 && PtInRect(&m_rcButton2, pt)) {
            m_uButton2State |= UISTATE_PUSHED;
            if (m_pOwner)
                m_bHorizontal ? m_pOwner->LineRight() : m_pOwner->LineDown();
        } else if (m_pOwner) {
            // A press on the bare track scrolls one view towards the pointer.
            const bool before = m_bHorizontal ? pt.x < m_rcThumb.left : pt.y < m_rcThumb.top;
            const int view = std::max(1, ViewLength());
            ScrollTo(m_nScrollPos + (before ? -view : view));
        }
        Invalidate();
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_bDragging) {
            const int track =
                m_bHorizontal
                    ? (m_rcItem.right - m_rcItem.left) - (m_rcButton1.right - m_rcButton1.left) -
                          (m_rcButton2.right - m_rcButton2.left)
                    : (m_rcItem.bottom - m_rcItem.top) - (m_rcButton1.bottom - m_rcButton1.top) -
                          (m_rcButton2.bottom - m_rcButton2.top);
            const int thumb =
                m_bHorizontal ? m_rcThumb.right - m_rcThumb.left : m_rcThumb.bottom - m_rcThumb.top;
            // The reverse of the thumb's offset in UpdateThumb: with 50 free and a range of 100,
            // moving the pointer by 10 scrolls by 20. When the thumb fills the track nothing is
            // free, and the division must not run.
            const int free = track - thumb;
            if (free > 0) {
                const int moved = m_bHorizontal ? pt.x - m_ptDragStart.x : pt.y - m_ptDragStart.y;
                ScrollTo(m_nDragStartPos +
                         static_cast<int>(static_cast<long long>(moved) * m_nRange / free));
            }
        } else {
            // Repaints only when the pointer crosses the thumb's edge, not at every move.
            const UINT hot = PtInRect(&m_rcThumb, pt) ? static_cast<UINT>(UISTATE_HOT) : 0u;
            if ((m_uThumbState & UISTATE_HOT) != hot) {
                m_uThumbState = (m_uThumbState & ~UISTATE_HOT) | hot;
                Invalidate();
            }
        }
        return;
    case UIEVENT_BUTTONUP:
        m_bDragging = false;
        m_uThumbState &= ~UISTATE_PUSHED;
        m_uButton1State &= ~UISTATE_PUSHED;
        m_uButton2State &= ~UISTATE_PUSHED;
        Invalidate();
        return;
    case UIEVENT_MOUSEENTER:
        m_bHot = true;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        // A drag goes on when the pointer leaves the bar; only BUTTONUP ends it.
        m_bHot = false;
        m_uThumbState &= ~UISTATE_HOT;
        Invalidate();
        return;
    case UIEVENT_SCROLLWHEEL:
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        return;
    default:
        CControlUI::DoEvent(event);
        return;
    }
}

void CScrollBarUI::DoPaint(UiCanvas& canvas, const RECT& rcPaint)
{
    RECT area;
    if (!IsVisible() || !IntersectRect(&area, &rcPaint, &m_rcItem))
        return;
    UiCanvas::ClipScope clip(canvas, area);
    PaintBkColor(canvas);
    // Gives false without a manager, whose cache holds the pictures; the thumb then falls back to
    // its colour.
    auto drawImage = [&](const RECT& rect, const CDuiString& image) {
        return m_pManager && canvas.DrawImage(m_pManager->Images(), rect, image);
    };
    // Pushed here means the thumb is pressed, not a button. A state without a picture falls
    // through to the next: pushed, hot, normal.
    const CDuiString& background = (m_uThumbState & UISTATE_PUSHED) && !m_sBkPushedImage.empty()
                                       ? m_sBkPushedImage
                                   : m_bHot && !m_sBkHotImage.empty() ? m_sBkHotImage
                                                                      : m_sBkNormalImage;
    if (!background.empty())
        drawImage(m_rcItem, background);
    auto paintButton = [&](const RECT& rect, UINT state, const CDuiString* images) {
        if (IsRectEmpty(&rect))
            return;
        // The buttons have no hot mark of their own, so they look hot while the pointer is
        // anywhere on the bar.
        const CDuiString& image = (state & UISTATE_PUSHED) && !images[2].empty() ? images[2]
                                  : m_bHot && !images[1].empty()                 ? images[1]
                                                                                 : images[0];
        if (!image.empty())
            drawImage(rect, image);
    };
    if (m_bShowButton1)
        paintButton(m_rcButton1, m_uButton1State, m_sButton1Image);
    if (m_bShowButton2)
        paintButton(m_rcButton2, m_uButton2State, m_sButton2Image);
    const CDuiString& thumb =
        (m_uThumbState & UISTATE_PUSHED) && !m_sThumbPushedImage.empty() ? m_sThumbPushedImage
        : (m_uThumbState & UISTATE_HOT) && !m_sThumbHotImage.empty()     ? m_sThumbHotImage
                                                                         : m_sThumbNormalImage;
    // The colour also steps in when a picture is named but drawing it fails.
    if (thumb.empty() || !drawImage(m_rcThumb, thumb))
        canvas.FillColor(m_rcThumb, m_dwThumbColor);
}

void CScrollBarUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    const std::wstring name = pstrName;
    bool flag = false;
    int number = 0;
    DWORD colour = 0;
    // Names must match exactly, case included. A value that does not parse makes its condition
    // false, so the pair ends up at CControlUI::SetAttribute.
    if (name == L"showbutton1" && ParseAttributeBool(pstrValue, flag))
        SetShowButton1(flag);
    else if (name == L"showbutton2" && ParseAttributeBool(pstrValue, flag))
        SetShowButton2(flag);
    else if (name == L"linesize" && ParseAttributeInt(pstrValue, number))
        SetLineSize(number);
    else if (name == L"thumbcolor" && ParseAttributeColor(pstrValue, colour))
        SetThumbColor(colour);
    else if (name == L"bknormalimage")
        SetBkNormalImage(pstrValue);
    else if (name == L"bkhotimage")
        SetBkHotImage(pstrValue);
    else if (name == L"bkpushedimage")
        SetBkPushedImage(pstrValue);
    else if (name == L"thumbnormalimage")
        SetThumbNormalImage(pstrValue);
    else if (name == L"thumbhotimage")
        SetThumbHotImage(pstrValue);
    else if (name == L"thumbpushedimage")
        SetThumbPushedImage(pstrValue);
    else if (name == L"button1normalimage")
        SetButton1NormalImage(pstrValue);
    else if (name == L"button1hotimage")
        SetButton1HotImage(pstrValue);
    else if (name == L"button1pushedimage")
        SetButton1PushedImage(pstrValue);
    else if (name == L"button2normalimage")
        SetButton2NormalImage(pstrValue);
    else if (name == L"button2hotimage")
        SetButton2HotImage(pstrValue);
    else if (name == L"button2pushedimage")
        SetButton2PushedImage(pstrValue);
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

long CScrollBarUI::AccessibleRole() const
{
    return ROLE_SYSTEM_SCROLLBAR;
}

CDuiString CScrollBarUI::AccessibleValue() const
{
    // The raw position, not a percentage of the range.
    return std::to_wstring(m_nScrollPos);
}
