/*
 * Gives a control its stored state and default behaviour. Setters clean and store a value, then
 * ask the paint manager for a new layout when the size or place may change, or for a repaint when
 * only the look does; without a manager they just store it, so a control can be set up before it
 * joins a window. Layout comes back through Place, which fixes the rectangle that painting and hit
 * testing use. Attribute text runs through ApplyAttributeList and SetAttribute into the same
 * setters, so markup and code obey the same limits.
 */
#include "CControlUI.h"

#include "AttributeValues.h"
#include "CPaintManagerUI.h"
#include "UiRender.h"
#include "UiResources.h"

#include <oleacc.h>

#include <cwchar>

namespace {

// A null value becomes an empty string here, so the ParseAttribute functions below can be handed
// null without checking for it.
std::string Narrow(LPCTSTR value)
{
    return UiResources::ToUtf8(value ? value : L"");
}

} // namespace

bool ParseAttributeInt(LPCTSTR value, int& number)
{
    return ParseInt(Narrow(value), number);
}

bool ParseAttributeBool(LPCTSTR value, bool& flag)
{
    return ParseBool(Narrow(value), flag);
}

// The colour is read into a local of the exact type the parser takes and copied out on success
// only, so `argb` keeps its old value when the text does not read. The rectangle and size versions
// do the same.
bool ParseAttributeColor(LPCTSTR value, DWORD& argb)
{
    std::uint32_t parsed = 0;
    if (!ParseColor(Narrow(value), parsed))
        return false;
    argb = parsed;
    return true;
}

bool ParseAttributeRect(LPCTSTR value, RECT& rect)
{
    UiRect parsed;
    if (!ParseRect(Narrow(value), parsed))
        return false;
    rect = RECT{parsed.left, parsed.top, parsed.right, parsed.bottom};
    return true;
}

bool ParseAttributeSize(LPCTSTR value, SIZE& size)
{
    UiSize parsed;
    if (!ParseSize(Narrow(value), parsed))
        return false;
    size = SIZE{parsed.cx, parsed.cy};
    return true;
}

CControlUI::CControlUI() = default;

// The manager, the parent and the life token are left out of the list, so the copy starts detached
// and with a lifetime of its own. A new data member must be added here by hand or clones will
// silently get its default. The container's hiding is not copied either: m_bInternVisible restarts
// as true, while the control's own m_bVisible is kept.
CControlUI::CControlUI(const CControlUI& other)
    : m_sName(other.m_sName), m_sText(other.m_sText), m_sToolTip(other.m_sToolTip),
      m_sUserData(other.m_sUserData), m_tag(other.m_tag), m_rcItem(other.m_rcItem),
      m_rcFloat(other.m_rcFloat), m_rcPadding(other.m_rcPadding), m_cxFixed(other.m_cxFixed),
      m_cyFixed(other.m_cyFixed), m_cxMin(other.m_cxMin), m_cxMax(other.m_cxMax),
      m_cyMin(other.m_cyMin), m_cyMax(other.m_cyMax), m_bFloat(other.m_bFloat),
      m_bVisible(other.m_bVisible), m_bInternVisible(true), m_bEnabled(other.m_bEnabled),
      m_bMouseEnabled(other.m_bMouseEnabled), m_bKeyboardEnabled(other.m_bKeyboardEnabled),
      m_dwBkColor(other.m_dwBkColor), m_dwBorderColor(other.m_dwBorderColor),
      m_nBorderSize(other.m_nBorderSize), m_sBkImage(other.m_sBkImage)
{
}

// The manager is told while the pointer is still valid. Derived parts are already destroyed at
// this point, so virtual calls made from ReapObjects reach only the versions of this class.
CControlUI::~CControlUI()
{
    if (m_pManager)
        m_pManager->ReapObjects(this);
}

void* CControlUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Control") == 0)
        return this;
    return nullptr;
}

void CControlUI::SetName(LPCTSTR pstrName)
{
    const CDuiString name = pstrName ? pstrName : L"";
    if (name == m_sName)
        return;
    // The manager gets both names before m_sName changes; assigning first would lose the old name
    // it has to replace.
    if (m_pManager)
        m_pManager->RenameControl(this, m_sName, name);
    m_sName = name;
}

void CControlUI::SetText(LPCTSTR pstrText)
{
    const CDuiString text = pstrText ? pstrText : L"";
    if (text == m_sText)
        return;
    m_sText = text;
    Invalidate();
}

// Attaches the control to a window, moves it to another one, or detaches it when pManager is null.
// Initialisation runs only on joining a different manager, so changing the parent within one
// window does not repeat DoInit.
void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    // The old window has to drop the control before the pointer to that window is overwritten.
    if (m_pManager && m_pManager != pManager)
        m_pManager->ReapObjects(this);
    const bool joined = pManager && pManager != m_pManager;
    // Both pointers are set before InitControl and DoInit run, so code called from there can
    // already use the manager and the parent.
    m_pManager = pManager;
    m_pParent = pParent;
    if (joined) {
        pManager->InitControl(this);
        if (bInit)
            DoInit();
    }
}

void CControlUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    // A floating control is not moved here: only the wish is recorded, and m_rcItem stays as it
    // was until the next layout. An empty extent keeps the fixed size already set: left 10, top
    // 10, right 10, bottom 40 leaves m_cxFixed alone and sets m_cyFixed to 30.
    if (m_bFloat) {
        m_rcFloat = rc;
        m_cxFixed = rc.right - rc.left > 0 ? rc.right - rc.left : m_cxFixed;
        m_cyFixed = rc.bottom - rc.top > 0 ? rc.bottom - rc.top : m_cyFixed;
        NeedParentUpdate();
        return;
    }
    Place(rc, bNeedInvalidate);
}

void CControlUI::Place(RECT rc, bool bNeedInvalidate)
{
    // An inverted rectangle collapses onto its left or top edge, so width and height are never
    // negative: left 50 with right 40 becomes right 50, a width of 0.
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    // Invalidate works on m_rcItem, so it is called once for the old place and once for the new
    // one. Without the first call the control's former area would keep its stale picture.
    if (bNeedInvalidate)
        Invalidate();
    m_rcItem = rc;
    if (bNeedInvalidate)
        Invalidate();
    // The image is asked for as soon as the rectangle is known, and the request carries that
    // rectangle, so it must follow the assignment of m_rcItem.
    if (m_pManager && !m_sBkImage.empty())
        UiCanvas::RequestImage(m_pManager->Images(), m_rcItem, m_sBkImage);
}

void CControlUI::SetFloat(bool bFloat)
{
    if (m_bFloat == bFloat)
        return;
    m_bFloat = bFloat;
    NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx)
{
    m_cxFixed = cx < 0 ? 0 : cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy)
{
    m_cyFixed = cy < 0 ? 0 : cy;
    NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx)
{
    m_cxMin = cx < 0 ? 0 : cx;
    NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx)
{
    m_cxMax = cx < 0 ? 0 : cx;
    NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy)
{
    m_cyMin = cy < 0 ? 0 : cy;
    NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy)
{
    m_cyMax = cy < 0 ? 0 : cy;
    NeedParentUpdate();
}

void CControlUI::SetPadding(RECT rc)
{
    m_rcPadding = rc;
    NeedParentUpdate();
}

void CControlUI::SetBkColor(DWORD argb)
{
    m_dwBkColor = argb;
    Invalidate();
}

void CControlUI::SetBkImage(LPCTSTR pStrImage)
{
    m_sBkImage = pStrImage ? pStrImage : L"";
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD argb)
{
    m_dwBorderColor = argb;
    Invalidate();
}

void CControlUI::SetBorderSize(int size)
{
    m_nBorderSize = size < 0 ? 0 : size;
    Invalidate();
}

void CControlUI::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible)
        return;
    // Visibility also depends on the container's flag, so the effective state is compared before
    // and after the change. Focus is given up only when the control really goes from shown to
    // hidden.
    const bool wasVisible = IsVisible();
    m_bVisible = bVisible;
    if (wasVisible && !IsVisible() && m_pManager && IsFocused())
        m_pManager->SetFocus(nullptr);
    NeedParentUpdate();
}

// Unlike SetVisible, this asks for no layout and leaves the control's own setting alone, so that
// setting counts again once the flag is back to true.
void CControlUI::SetInternVisible(bool bVisible)
{
    m_bInternVisible = bVisible;
    if (!bVisible && m_pManager && IsFocused())
        m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool bEnable)
{
    if (m_bEnabled == bEnable)
        return;
    m_bEnabled = bEnable;
    Invalidate();
}

bool CControlUI::IsFocused() const
{
    return m_pManager && m_pManager->GetFocus() == this;
}

void CControlUI::SetFocus()
{
    if (m_pManager)
        m_pManager->SetFocus(this);
}

// The base has no action of its own and only reports whether one would be allowed, that is,
// whether the control is visible and enabled.
bool CControlUI::Activate()
{
    return IsActivatable();
}

void CControlUI::NeedUpdate()
{
    if (m_pManager)
        m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate()
{
    if (m_pManager)
        m_pManager->NeedUpdate();
}

void CControlUI::Invalidate()
{
    // A control that has not been placed, or has no area, has nothing on screen to repaint.
    if (!m_pManager || IsRectEmpty(&m_rcItem))
        return;
    m_pManager->Invalidate(m_rcItem);
}

CControlUI* CControlUI::FindControlAt(POINT pt)
{
    // PtInRect leaves out the right and bottom edges, so two controls that share an edge do not
    // both claim a point on it.
    if (!IsVisible() || !m_bMouseEnabled || !PtInRect(&m_rcItem, pt))
        return nullptr;
    return this;
}

void CControlUI::CollectControls(std::vector<CControlUI*>& controls)
{
    controls.push_back(this);
}

void CControlUI::Event(TEventUI& event)
{
    // The sender is filled in only when empty. The wheel case in DoEvent hands the event straight
    // to the parent's DoEvent, so the parent still sees the control where it began.
    if (!event.pSender)
        event.pSender = this;
    DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        Invalidate();
        break;
    case UIEVENT_SCROLLWHEEL:
        // Wheel turns over a control that does not scroll go to the container that does.
        if (m_pParent)
            m_pParent->DoEvent(event);
        break;
    default:
        break;
    }
}

void CControlUI::DoPaint(UiCanvas& canvas, const RECT& rcPaint)
{
    // Painting is limited to the overlap of the dirty area and the control, and skipped when there
    // is none or the clip is empty. The steps below run from back to front: each draws over the
    // one before, with the border last so that images and text do not cover it.
    RECT area;
    if (!IntersectRect(&area, &rcPaint, &m_rcItem))
        return;
    UiCanvas::ClipScope clip(canvas, area);
    if (clip.IsEmpty())
        return;
    PaintBkColor(canvas);
    PaintBkImage(canvas);
    PaintStatusImage(canvas);
    PaintText(canvas);
    PaintBorder(canvas);
}

void CControlUI::PaintBkColor(UiCanvas& canvas)
{
    // Zero stands for no colour, so the background is left as already painted.
    if (m_dwBkColor)
        canvas.FillColor(m_rcItem, m_dwBkColor);
}

void CControlUI::PaintBkImage(UiCanvas& canvas)
{
    DrawImage(canvas, m_sBkImage);
}

void CControlUI::PaintBorder(UiCanvas& canvas)
{
    if (m_nBorderSize > 0 && m_dwBorderColor)
        canvas.DrawBorder(m_rcItem, m_dwBorderColor, m_nBorderSize);
}

bool CControlUI::DrawImage(UiCanvas& canvas, const CDuiString& image)
{
    // The tests run left to right: an empty image name or a missing manager gives false before the
    // canvas is touched.
    return !image.empty() && m_pManager && canvas.DrawImage(m_pManager->Images(), m_rcItem, image);
}

// Applies one attribute by its exact, case-sensitive name. A value that does not parse makes its
// branch fail, and as no later branch has the same name, the attribute is dropped and the old
// setting stays.
void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    const std::wstring name = pstrName;
    RECT rect;
    int number = 0;
    bool flag = false;
    DWORD colour = 0;
    if (name == L"name")
        SetName(pstrValue);
    else if (name == L"text")
        SetText(pstrValue);
    else if (name == L"tooltip")
        SetToolTip(pstrValue);
    else if (name == L"userdata")
        SetUserData(pstrValue);
    else if (name == L"pos" && ParseAttributeRect(pstrValue, rect)) {
        // In a layout, pos is the place inside the container: it makes sense for floating
        // controls, and gives the others their fixed size.
        m_rcFloat = rect;
        // Only a positive extent sets the fixed size: left 10 and right 110 give a width of 100,
        // while equal edges leave the earlier width in force.
        if (rect.right - rect.left > 0)
            m_cxFixed = rect.right - rect.left;
        if (rect.bottom - rect.top > 0)
            m_cyFixed = rect.bottom - rect.top;
        NeedParentUpdate();
    } else if (name == L"float" && ParseAttributeBool(pstrValue, flag))
        SetFloat(flag);
    else if (name == L"width" && ParseAttributeInt(pstrValue, number))
        SetFixedWidth(number);
    else if (name == L"height" && ParseAttributeInt(pstrValue, number))
        SetFixedHeight(number);
    else if (name == L"minwidth" && ParseAttributeInt(pstrValue, number))
        SetMinWidth(number);
    else if (name == L"maxwidth" && ParseAttributeInt(pstrValue, number))
        SetMaxWidth(number);
    else if (name == L"minheight" && ParseAttributeInt(pstrValue, number))
        SetMinHeight(number);
    else if (name == L"maxheight" && ParseAttributeInt(pstrValue, number))
        SetMaxHeight(number);
    else if (name == L"padding" && ParseAttributeRect(pstrValue, rect))
        SetPadding(rect);
    else if (name == L"bkcolor" && ParseAttributeColor(pstrValue, colour))
        SetBkColor(colour);
    else if (name == L"bkimage")
        SetBkImage(pstrValue);
    else if (name == L"bordercolor" && ParseAttributeColor(pstrValue, colour))
        SetBorderColor(colour);
    else if (name == L"bordersize" && ParseAttributeInt(pstrValue, number))
        SetBorderSize(number);
    else if (name == L"visible" && ParseAttributeBool(pstrValue, flag))
        SetVisible(flag);
    else if (name == L"enabled" && ParseAttributeBool(pstrValue, flag))
        SetEnabled(flag);
    else if (name == L"mouse" && ParseAttributeBool(pstrValue, flag))
        SetMouseEnabled(flag);
    else if (name == L"keyboard" && ParseAttributeBool(pstrValue, flag))
        SetKeyboardEnabled(flag);
    // Anything else is not this control's: ignored, so that a skin may carry more than we use.
}

// Reads the pairs from left to right and applies each as soon as it is complete. At the first
// malformed pair it stops, and the pairs before it stay applied.
void CControlUI::ApplyAttributeList(LPCTSTR pstrList)
{
    if (!pstrList)
        return;
    const wchar_t* p = pstrList;
    for (;;) {
        while (*p == L' ' || *p == L'\t' || *p == L'\r' || *p == L'\n')
            ++p;
        if (!*p)
            return;
        const wchar_t* nameStart = p;
        while (*p && *p != L'=' && *p != L' ')
            ++p;
        const std::wstring name(nameStart, p);
        while (*p == L' ')
            ++p;
        if (*p != L'=')
            return;
        ++p;
        while (*p == L' ')
            ++p;
        if (*p != L'"' && *p != L'\'')
            return;
        // The value runs to the next quote of the same kind, so the other kind may appear inside
        // it; there is no escape character. From text='a "b"' the value is a "b".
        const wchar_t quote = *p++;
        const wchar_t* valueStart = p;
        while (*p && *p != quote)
            ++p;
        // The closing quote is missing, so this last pair is dropped rather than applied with a
        // cut-off value.
        if (!*p)
            return;
        const std::wstring value(valueStart, p);
        ++p;
        SetAttribute(name.c_str(), value.c_str());
    }
}

// Takes the first that is not empty: text, tooltip, then name. The text comes from the virtual
// GetText, so a class that overrides it changes the spoken name too.
CDuiString CControlUI::AccessibleName() const
{
    const CDuiString text = GetText();
    if (!text.empty())
        return text;
    return m_sToolTip.empty() ? m_sName : m_sToolTip;
}

long CControlUI::AccessibleRole() const
{
    return ROLE_SYSTEM_GRAPHIC;
}

long CControlUI::AccessibleState() const
{
    long state = 0;
    if (!IsVisible())
        state |= STATE_SYSTEM_INVISIBLE;
    if (!IsEnabled())
        state |= STATE_SYSTEM_UNAVAILABLE;
    if (m_bKeyboardEnabled && IsEnabled())
        state |= STATE_SYSTEM_FOCUSABLE;
    if (IsFocused())
        state |= STATE_SYSTEM_FOCUSED;
    // A picture from disk still being decoded: what a reader (or a test) waits for.
    if (m_pManager && UiCanvas::IsImagePending(m_pManager->Images(), m_sBkImage))
        state |= STATE_SYSTEM_BUSY;
    return state;
}
