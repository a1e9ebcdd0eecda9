/*
 * Owns a list of child controls and lays them out, scrolls, paints and hit-tests them. Place
 * measures the content area, computes a rectangle for each child and hands the required size to
 * ProcessScrollBar, which may show or hide a bar and call Place again. Scroll commands change a
 * bar's position through SetScrollPos, which then repeats the layout with the new offset. Scroll
 * bars are kept apart from the child list, so code that walks the children must handle them
 * separately. Manager, parent and visibility changes are passed down to the children.
 */
#include "CContainerUI.h"

#include "CPaintManagerUI.h"
#include "CScrollBarUI.h"
#include "UiRender.h"

#include <oleacc.h>

#include <algorithm>
#include <cwchar>

CContainerUI::CContainerUI() = default;

// Makes a deep copy: each child is cloned, so the two containers share no controls and each
// deletes its own.
CContainerUI::CContainerUI(const CContainerUI& other)
    : CControlUI(other), m_rcInset(other.m_rcInset), m_iChildPadding(other.m_iChildPadding),
      m_sVerticalScrollStyle(other.m_sVerticalScrollStyle),
      m_sHorizontalScrollStyle(other.m_sHorizontalScrollStyle)
{
    for (CControlUI* item : other.m_items) {
        CControlUI* copy = item->Clone();
        m_items.push_back(copy);
        // The copy gets its parent now but no manager. That arrives when the new container is
        // itself given one, since SetManager passes it on to the children.
        copy->SetManager(nullptr, this, false);
    }
    if (other.m_pVerticalScrollBar) {
        m_pVerticalScrollBar.reset(static_cast<CScrollBarUI*>(other.m_pVerticalScrollBar->Clone()));
        // The cloned bar must serve this container, not the one it was copied from, and it starts
        // at the top whatever the source's position was.
        m_pVerticalScrollBar->SetOwner(this);
        m_pVerticalScrollBar->SetScrollPos(0);
    }
    if (other.m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar.reset(
            static_cast<CScrollBarUI*>(other.m_pHorizontalScrollBar->Clone()));
        m_pHorizontalScrollBar->SetOwner(this);
        m_pHorizontalScrollBar->SetScrollPos(0);
    }
}

// The container owns its children. The list is emptied before the first delete, so code in a
// child's destructor that looks back here finds no children instead of pointers already freed.
CContainerUI::~CContainerUI()
{
    std::vector<CControlUI*> items;
    items.swap(m_items);
    for (CControlUI* item : items)
        delete item;
}

void* CContainerUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Container") == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

// An index out of range, negative ones included, gives null, which RemoveAt relies on for its own
// check.
CControlUI* CContainerUI::GetItemAt(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(iIndex)];
}

// Compares pointers one by one and returns -1 when the control is not a direct child, which also
// covers null.
int CContainerUI::GetItemIndex(CControlUI* pControl) const
{
    auto found = std::find(m_items.begin(), m_items.end(), pControl);
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

// The index is the final position, counted after the control has been taken out. With A, B, C,
// moving A to 2 leaves B, C, and inserting at 2 gives B, C, A. The index must be below the count,
// which keeps the insertion within the shortened list.
bool CContainerUI::SetItemIndex(CControlUI* pControl, int iIndex)
{
    const int current = GetItemIndex(pControl);
    if (current < 0 || iIndex < 0 || iIndex >= GetCount())
        return false;
    m_items.erase(m_items.begin() + current);
    m_items.insert(m_items.begin() + iIndex, pControl);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* pControl)
{
    return AddAt(pControl, GetCount());
}

// Takes ownership on success; on false the caller still owns the control. An index equal to the
// count appends. A control already in the list is refused, because it would otherwise be deleted
// twice. One held by another container must first be removed there with bDoNotDestroy, or both
// would own it.
bool CContainerUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl || pControl == this || iIndex < 0 || iIndex > GetCount() ||
        GetItemIndex(pControl) >= 0)
        return false;
    m_items.insert(m_items.begin() + iIndex, pControl);
    pControl->SetManager(m_pManager, this, true);
    // A child added to a hidden container must be hidden with it, so the current visibility is
    // passed on at once.
    pControl->SetInternVisible(IsVisible());
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* pControl, bool bDoNotDestroy)
{
    const int index = GetItemIndex(pControl);
    return index >= 0 && RemoveAt(index, bDoNotDestroy);
}

bool CContainerUI::RemoveAt(int iIndex, bool bDoNotDestroy)
{
    CControlUI* item = GetItemAt(iIndex);
    if (!item)
        return false;
    // The entry goes before the control is deleted, so the list never holds a dangling pointer
    // while the destructor runs.
    m_items.erase(m_items.begin() + iIndex);
    // With bDoNotDestroy the caller becomes the owner, and the control is cut loose from both
    // manager and parent.
    if (bDoNotDestroy)
        item->SetManager(nullptr, nullptr, false);
    else
        delete item;
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll()
{
    std::vector<CControlUI*> items;
    // Emptied first for the same reason as in the destructor.
    items.swap(m_items);
    for (CControlUI* item : items)
        delete item;
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetScrollPos(0);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetScrollPos(0);
    NeedUpdate();
}

void CContainerUI::SetInset(RECT rcInset)
{
    m_rcInset = rcInset;
    NeedUpdate();
}

// Negative padding is raised to 0.
void CContainerUI::SetChildPadding(int iPadding)
{
    m_iChildPadding = std::max(0, iPadding);
    NeedUpdate();
}

// The area left for children after the insets and any visible scroll bar. For a container of 0,0
// to 100,200 with insets of 5 and a visible vertical bar 16 wide, the result is 5,5 to 79,195. A
// hidden bar takes no room.
RECT CContainerUI::GetContentRect() const
{
    RECT content = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
                    m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        content.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        content.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    // Insets and bars larger than the container would turn the rectangle inside out; the clamp
    // makes it empty instead, so widths and heights are never negative.
    content.right = std::max(content.left, content.right);
    content.bottom = std::max(content.top, content.bottom);
    return content;
}

// A missing or hidden bar counts as position 0, even if the hidden bar still holds another value.
// Layout therefore applies no offset on an axis whose bar is not shown.
SIZE CContainerUI::GetScrollPos() const
{
    return SIZE{m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()
                    ? m_pHorizontalScrollBar->GetScrollPos()
                    : 0,
                m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()
                    ? m_pVerticalScrollBar->GetScrollPos()
                    : 0};
}

SIZE CContainerUI::GetScrollRange() const
{
    return SIZE{m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()
                    ? m_pHorizontalScrollBar->GetScrollRange()
                    : 0,
                m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()
                    ? m_pVerticalScrollBar->GetScrollRange()
                    : 0};
}

// Each position is read back after being set, so the test is whether the bar really moved, not
// what was asked for. An axis without a visible bar is ignored.
void CContainerUI::SetScrollPos(SIZE szPos)
{
    bool changed = false;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        const int before = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollPos(szPos.cy);
        changed |= before != m_pVerticalScrollBar->GetScrollPos();
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        const int before = m_pHorizontalScrollBar->GetScrollPos();
        m_pHorizontalScrollBar->SetScrollPos(szPos.cx);
        changed |= before != m_pHorizontalScrollBar->GetScrollPos();
    }
    if (!changed)
        return;
    // The children's rectangles include the scroll offset, so moving a bar means placing them
    // again. One repaint of the container follows.
    Place(m_rcItem, false);
    Invalidate();
}

// The new position is not limited here: from 10 with a line size of 30, -20 is passed on and the
// bar has to deal with it. The other line and page steps work the same way.
void CContainerUI::LineUp()
{
    const int step = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetLineSize() : 30;
    SIZE pos = GetScrollPos();
    pos.cy -= step;
    SetScrollPos(pos);
}

void CContainerUI::LineDown()
{
    const int step = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetLineSize() : 30;
    SIZE pos = GetScrollPos();
    pos.cy += step;
    SetScrollPos(pos);
}

void CContainerUI::PageUp()
{
    const RECT content = GetContentRect();
    SIZE pos = GetScrollPos();
    // A page is the visible content height, but at least 1, so an empty content area still gives a
    // non-zero step. The long literal matches the type of the RECT fields, which std::max
    // requires.
    pos.cy -= std::max(1L, content.bottom - content.top);
    SetScrollPos(pos);
}

void CContainerUI::PageDown()
{
    const RECT content = GetContentRect();
    SIZE pos = GetScrollPos();
    pos.cy += std::max(1L, content.bottom - content.top);
    SetScrollPos(pos);
}

void CContainerUI::HomeUp()
{
    SIZE pos = GetScrollPos();
    pos.cy = 0;
    SetScrollPos(pos);
}

void CContainerUI::EndDown()
{
    SIZE pos = GetScrollPos();
    // The range is the largest scroll position, not the content height: content 500 high in a view
    // of 200 has a range of 300.
    pos.cy = GetScrollRange().cy;
    SetScrollPos(pos);
}

void CContainerUI::LineLeft()
{
    const int step = m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetLineSize() : 30;
    SIZE pos = GetScrollPos();
    pos.cx -= step;
    SetScrollPos(pos);
}

void CContainerUI::LineRight()
{
    const int step = m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetLineSize() : 30;
    SIZE pos = GetScrollPos();
    pos.cx += step;
    SetScrollPos(pos);
}

// Both flags give the wanted final state, so a caller changing one axis must pass the present
// state of the other. Asking for a bar that exists leaves it as it is.
void CContainerUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal)
{
    if (bEnableVertical && !m_pVerticalScrollBar) {
        m_pVerticalScrollBar = std::make_unique<CScrollBarUI>();
        m_pVerticalScrollBar->SetOwner(this);
        // A new bar starts hidden. ProcessScrollBar shows it once the content proves too large.
        m_pVerticalScrollBar->SetVisible(false);
        m_pVerticalScrollBar->SetManager(m_pManager, this, false);
        // Default attributes come from the manager. Without one they are applied later, when
        // SetManager calls StyleScrollBars.
        if (m_pManager)
            m_pVerticalScrollBar->ApplyAttributeList(
                m_pManager->GetDefaultAttributeList(L"VScrollBar"));
    } else if (!bEnableVertical && m_pVerticalScrollBar) {
        // Destroys the bar along with its position. The stored style string stays.
        m_pVerticalScrollBar.reset();
    }
    if (bEnableHorizontal && !m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar = std::make_unique<CScrollBarUI>();
        m_pHorizontalScrollBar->SetHorizontal(true);
        m_pHorizontalScrollBar->SetOwner(this);
        m_pHorizontalScrollBar->SetVisible(false);
        m_pHorizontalScrollBar->SetManager(m_pManager, this, false);
        if (m_pManager)
            m_pHorizontalScrollBar->ApplyAttributeList(
                m_pManager->GetDefaultAttributeList(L"HScrollBar"));
    } else if (!bEnableHorizontal && m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar.reset();
    }
    NeedUpdate();
}

// The defaults are applied first and the container's own style second, so that its values win
// where both set the same attribute.
void CContainerUI::StyleScrollBars()
{
    if (!m_pManager)
        return;
    if (m_pVerticalScrollBar) {
        m_pVerticalScrollBar->ApplyAttributeList(
            m_pManager->GetDefaultAttributeList(L"VScrollBar"));
        m_pVerticalScrollBar->ApplyAttributeList(m_sVerticalScrollStyle.c_str());
    }
    if (m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar->ApplyAttributeList(
            m_pManager->GetDefaultAttributeList(L"HScrollBar"));
        m_pHorizontalScrollBar->ApplyAttributeList(m_sHorizontalScrollStyle.c_str());
    }
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    // Compared before the base class call, which takes the new manager; afterwards the two could
    // no longer be told apart. Passing the same manager again does not restyle the bars.
    const bool joined = pManager && pManager != m_pManager;
    CControlUI::SetManager(pManager, pParent, bInit);
    if (joined)
        StyleScrollBars();
    // Children that are containers repeat this for their own, so the manager reaches the whole
    // tree.
    for (CControlUI* item : m_items)
        item->SetManager(pManager, this, bInit);
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetManager(pManager, this, bInit);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetManager(pManager, this, bInit);
}

void CContainerUI::Place(RECT rc, bool bNeedInvalidate)
{
    CControlUI::Place(rc, bNeedInvalidate);
    // Content area and scroll offset depend on the container's rectangle and bars, so they are
    // read only after the base class has taken the new rectangle.
    const RECT content = GetContentRect();
    const SIZE scroll = GetScrollPos();

    std::vector<BoxChild> children;
    children.reserve(m_items.size());
    // Hidden and floating children are entered too, so that entry i in this list and in the
    // results belongs to m_items[i].
    for (CControlUI* item : m_items) {
        BoxChild child;
        child.visible = item->IsVisible();
        child.floating = item->IsFloat();
        const RECT f = item->GetFloatPos();
        child.floatPos = UiRect{f.left, f.top, f.right, f.bottom};
        child.fixedWidth = item->GetFixedWidth();
        child.fixedHeight = item->GetFixedHeight();
        child.minWidth = item->GetMinWidth();
        child.maxWidth = item->GetMaxWidth();
        child.minHeight = item->GetMinHeight();
        child.maxHeight = item->GetMaxHeight();
        const RECT p = item->GetPadding();
        child.padding = UiRect{p.left, p.top, p.right, p.bottom};
        children.push_back(child);
    }
    const UiRect area{content.left, content.top, content.right, content.bottom};
    const UiSize offset{scroll.cx, scroll.cy};
    BoxDirection direction = BoxDirection::Vertical;
    BoxLayoutResult layout;
    // Stacks tells whether children go one after another and, if so, in which direction.
    if (Stacks(direction)) {
        layout = LayoutBox(direction, area, rc.left, rc.top, m_iChildPadding, children, offset);
    } else {
        // Overlaying: each child alone in the whole area, at its fixed size when it has one.
        layout.rects.resize(children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Laying out one child at a time keeps siblings from pushing each other along, so they
            // share the same area.
            BoxLayoutResult single =
                LayoutBox(BoxDirection::Vertical, area, rc.left, rc.top, 0, {children[i]}, offset);
            layout.rects[i] = single.rects[0];
            // Overlaid children need the largest size, not the sum: widths of 100 and 250 require
            // 250.
            layout.requiredWidth = std::max(layout.requiredWidth, single.requiredWidth);
            layout.requiredHeight = std::max(layout.requiredHeight, single.requiredHeight);
        }
    }
    for (std::size_t i = 0; i < m_items.size() && i < layout.rects.size(); ++i) {
        const UiRect& r = layout.rects[i];
        m_items[i]->Place(RECT{r.left, r.top, r.right, r.bottom}, false);
    }
    // Must come last, since it may run Place again with a changed content area and that nested run
    // has the final say on the children's positions.
    ProcessScrollBar(content, layout.requiredWidth, layout.requiredHeight);
}

// Matches the bars to the content size just computed. The rectangle is the content area, already
// reduced by bars that were visible. Changing a bar's visibility alters that area, so each such
// change starts a new Place and returns, leaving the rest to the nested run. m_bScrollProcess is
// set while a bar is being shown and stops the nested run from hiding bars, which could otherwise
// switch on and off without end.
void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired)
{
    if (m_pHorizontalScrollBar) {
        const int view = rc.right - rc.left;
        if (cxRequired > view) {
            const int height = m_pHorizontalScrollBar->GetFixedHeight();
            // The bar sits directly below the content area: with the content ending at 184 and a
            // height of 16, it covers 184 to 200. When the bar is still hidden the area has not
            // been shortened yet, so this first position is provisional.
            m_pHorizontalScrollBar->Place(RECT{rc.left, rc.bottom, rc.right, rc.bottom + height},
                                          false);
            if (!m_pHorizontalScrollBar->IsVisible()) {
                m_pHorizontalScrollBar->SetVisible(true);
                m_pHorizontalScrollBar->SetScrollRange(cxRequired - view);
                m_bScrollProcess = true;
                Place(m_rcItem, false);
                m_bScrollProcess = false;
                // The nested Place has already handled the vertical bar for the new area, so going
                // on with the old measurements would undo its work.
                return;
            }
            m_pHorizontalScrollBar->SetScrollRange(cxRequired - view);
        } else if (m_pHorizontalScrollBar->IsVisible() && !m_bScrollProcess) {
            // Hidden before the new layout, so that the content area gets the bar's height back.
            m_pHorizontalScrollBar->SetVisible(false);
            m_pHorizontalScrollBar->SetScrollRange(0);
            Place(m_rcItem, false);
            return;
        }
    }
    if (!m_pVerticalScrollBar)
        return;
    const int view = rc.bottom - rc.top;
    if (cyRequired > view) {
        const int width = m_pVerticalScrollBar->GetFixedWidth();
        if (!m_pVerticalScrollBar->IsVisible()) {
            // The bar takes room from the content: lay out again with it shown.
            m_pVerticalScrollBar->SetVisible(true);
            m_pVerticalScrollBar->SetScrollRange(cyRequired - view);
            m_pVerticalScrollBar->SetScrollPos(m_pVerticalScrollBar->GetScrollPos());
            m_bScrollProcess = true;
            Place(m_rcItem, false);
            m_bScrollProcess = false;
            return;
        }
        m_pVerticalScrollBar->Place(RECT{rc.right, rc.top, rc.right + width, rc.bottom}, false);
        // The old position is kept for comparison because setting the range can move the bar. If
        // it was at 300 and a range of 100 brings it to 100, the children were just placed with an
        // offset of 300 and must be placed again.
        const int position = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollRange(cyRequired - view);
        if (m_pVerticalScrollBar->GetScrollPos() != position)
            Place(m_rcItem, false); // the content shrank under the old position
    } else if (m_pVerticalScrollBar->IsVisible() && !m_bScrollProcess) {
        m_pVerticalScrollBar->SetVisible(false);
        // Goes back to the start, so a bar shown again later does not begin at an old offset.
        m_pVerticalScrollBar->SetScrollPos(0);
        m_pVerticalScrollBar->SetScrollRange(0);
        Place(m_rcItem, false);
    }
}

void CContainerUI::SetVisible(bool bVisible)
{
    CControlUI::SetVisible(bVisible);
    // Passes on IsVisible() instead of the argument, because the container's effective visibility
    // can depend on more than this one flag.
    for (CControlUI* item : m_items)
        item->SetInternVisible(IsVisible());
}

// Called by the parent when its own visibility changes. Nested containers forward it in turn, so
// the whole subtree follows.
void CContainerUI::SetInternVisible(bool bVisible)
{
    CControlUI::SetInternVisible(bVisible);
    for (CControlUI* item : m_items)
        item->SetInternVisible(IsVisible());
}

CControlUI* CContainerUI::FindControlAt(POINT pt)
{
    if (!IsVisible() || !PtInRect(&m_rcItem, pt))
        return nullptr;
    // Bars are asked first because they are painted over everything else, and they lie outside the
    // content area that limits stacked children.
    for (CScrollBarUI* bar : {m_pVerticalScrollBar.get(), m_pHorizontalScrollBar.get()})
        if (bar && bar->IsVisible())
            if (CControlUI* found = bar->FindControlAt(pt))
                return found;
    const RECT content = GetContentRect();
    // Later children are painted over earlier ones: ask them first. Children outside the
    // content area are scrolled or clipped away and cannot be hit there.
    for (auto item = m_items.rbegin(); item != m_items.rend(); ++item) {
        // Floating children may lie anywhere in the container, so the content area does not limit
        // them.
        if (!(*item)->IsFloat() && !PtInRect(&content, pt))
            continue;
        if (CControlUI* found = (*item)->FindControlAt(pt))
            return found;
    }
    // No child took the point. With the mouse disabled the container gives null, and the search in
    // its parent continues with the controls behind it.
    return m_bMouseEnabled ? this : nullptr;
}

// Lists the container before its descendants, in child order. The bars are not in m_items and have
// to be added by hand.
void CContainerUI::CollectControls(std::vector<CControlUI*>& controls)
{
    controls.push_back(this);
    for (CControlUI* item : m_items)
        item->CollectControls(controls);
    if (m_pVerticalScrollBar)
        controls.push_back(m_pVerticalScrollBar.get());
    if (m_pHorizontalScrollBar)
        controls.push_back(m_pHorizontalScrollBar.get());
}

// The wheel drives the vertical bar if it is visible and enabled, otherwise the horizontal one. A
// usable bar consumes the event even when it is already at its end. Any code other than SB_LINEUP
// counts as forward.
void CContainerUI::DoEvent(TEventUI& event)
{
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() &&
            m_pVerticalScrollBar->IsEnabled()) {
            if (event.wParam == SB_LINEUP)
                LineUp();
            else
                LineDown();
            return;
        }
        if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() &&
            m_pHorizontalScrollBar->IsEnabled()) {
            if (event.wParam == SB_LINEUP)
                LineLeft();
            else
                LineRight();
            return;
        }
    }
    CControlUI::DoEvent(event);
}

// Paints back to front: the container itself, stacked children, floating children, then bars.
// FindControlAt also puts the bars first, so changing the layers here can make clicks land on the
// wrong control.
void CContainerUI::DoPaint(UiCanvas& canvas, const RECT& rcPaint)
{
    RECT area;
    if (!IsVisible() || !IntersectRect(&area, &rcPaint, &m_rcItem))
        return;
    UiCanvas::ClipScope clip(canvas, area);
    if (clip.IsEmpty())
        return;
    CControlUI::DoPaint(canvas, area);
    {
        // Stacked children stay inside the content area; floating ones inside the container.
        const RECT content = GetContentRect();
        // This scope ends with the inner block, which lifts the narrower clip before floating
        // children are painted.
        UiCanvas::ClipScope inner(canvas, content);
        for (CControlUI* item : m_items) {
            if (!item->IsVisible() || item->IsFloat())
                continue;
            RECT overlap;
            // A child is painted only if it touches the area being redrawn, and it receives just
            // that overlap.
            if (IntersectRect(&overlap, &area, &item->GetPos()))
                item->DoPaint(canvas, overlap);
        }
    }
    for (CControlUI* item : m_items) {
        if (!item->IsVisible() || !item->IsFloat())
            continue;
        RECT overlap;
        if (IntersectRect(&overlap, &area, &item->GetPos()))
            item->DoPaint(canvas, overlap);
    }
    for (CScrollBarUI* bar : {m_pVerticalScrollBar.get(), m_pHorizontalScrollBar.get()})
        if (bar && bar->IsVisible())
            bar->DoPaint(canvas, area);
}

// A known name whose value fails to parse falls through to the base class, leaving the setting
// unchanged.
void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    const std::wstring name = pstrName;
    RECT rect;
    int number = 0;
    bool flag = false;
    if (name == L"inset" && ParseAttributeRect(pstrValue, rect))
        SetInset(rect);
    else if (name == L"childpadding" && ParseAttributeInt(pstrValue, number))
        SetChildPadding(number);
    else if (name == L"vscrollbar" && ParseAttributeBool(pstrValue, flag))
        EnableScrollBar(flag, m_pHorizontalScrollBar != nullptr);
    else if (name == L"hscrollbar" && ParseAttributeBool(pstrValue, flag))
        EnableScrollBar(m_pVerticalScrollBar != nullptr, flag);
    else if (name == L"vscrollbarstyle") {
        // Stored as well as applied, so StyleScrollBars can put it back over the defaults when the
        // container joins a manager, and copies can take it along.
        m_sVerticalScrollStyle = pstrValue;
        // Setting a style also creates the bar, which is why the next line can use the pointer
        // without a check. The horizontal bar keeps its present state.
        EnableScrollBar(true, m_pHorizontalScrollBar != nullptr);
        m_pVerticalScrollBar->ApplyAttributeList(pstrValue);
    } else if (name == L"hscrollbarstyle") {
        m_sHorizontalScrollStyle = pstrValue;
        EnableScrollBar(m_pVerticalScrollBar != nullptr, true);
        m_pHorizontalScrollBar->ApplyAttributeList(pstrValue);
    } else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

long CContainerUI::AccessibleRole() const
{
    return ROLE_SYSTEM_GROUPING;
}
