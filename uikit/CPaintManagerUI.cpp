/*
 * Joins one window to one control tree: window messages become control events, and changes in
 * controls become layout, painting and notifications. MessageHandler is the entry; for mouse input
 * it converts the point to layout units and finds the target control. Changes mark m_updateNeeded,
 * and UpdateLayout settles them at the next paint, hit test or posted work. The tables hold plain
 * pointers, so ReapObjects has to run for a control that goes away. Handlers may delete controls
 * or the manager itself, so methods such as SetFocus and UpdateHover check a life token before
 * going on.
 */
#include "CPaintManagerUI.h"

#include "CControlUI.h"
#include "Handles.h"
#include "SystemCalls.h"
#include "UiAccessible.h"
#include "UiFontCache.h"
#include "UiRender.h"
#include "UiResources.h"
#include "WindowDpi.h"
#include "WindowPoster.h"

#include <windowsx.h>

#include <algorithm>
#include <mutex>

namespace {

// Private messages of the kit's windows, registered so that they never meet an application's
// WM_USER or WM_APP numbers.
UINT WorkMessage()
{
    static const UINT message = RegisterWindowMessageW(L"OrvaneUIKit.PostedWork");
    return message;
}

// The queue of a window that does not exist (yet or any more): it drops every request.
std::shared_ptr<WindowQueue> ClosedQueue()
{
    // m_queue starts with such a queue and gets one again without a window, so callers need no
    // null check.
    auto queue = std::make_shared<WindowQueue>(nullptr);
    queue->WindowGone();
    return queue;
}

// Timer ids of control timers start high so that a window's own SetTimer ids stay free.
constexpr UINT_PTR kFirstControlTimer = 0x4F520000;

// Every live paint manager, for TranslateMessage.
struct ManagerList {
    std::mutex lock;
    std::vector<CPaintManagerUI*> managers;
};
// Built on first use, so a manager created during static initialisation finds it ready.
ManagerList& Managers()
{
    static ManagerList list;
    return list;
}

RECT ToRect(const UiRect& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

UiRect ToUiRect(const RECT& r)
{
    return UiRect{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                  static_cast<int>(r.bottom)};
}

// The largest window size we accept, and the widest window we keep an off-screen strip for;
// beyond it painting goes straight to the window (it may flicker, but no huge allocation for an
// absurd size).
constexpr int kMaxBufferSide = 16384;

// The off-screen strip that updates are painted through: about this many bytes (small enough to
// stay in the processor's cache), and never fewer rows than this, so that a very wide window is
// not painted in slivers.
constexpr int kStripBytes = 1 << 20;
constexpr int kMinStripRows = 64;

} // namespace

// ---------------------------------------------------------------- process-wide

void CPaintManagerUI::SetInstance(HINSTANCE hInst)
{
    UiResources::SetInstance(hInst);
}

HINSTANCE CPaintManagerUI::GetInstance()
{
    return UiResources::Instance();
}

CDuiString CPaintManagerUI::GetInstancePath()
{
    return UiResources::InstancePath();
}

void CPaintManagerUI::SetResourcePath(LPCTSTR pStrPath)
{
    UiResources::SetResourcePath(pStrPath ? pStrPath : L"");
}

CDuiString CPaintManagerUI::GetResourcePath()
{
    return UiResources::ResourcePath();
}

void CPaintManagerUI::SetResourceZip(LPCTSTR pStrZip, bool)
{
    UiResources::SetResourceZip(pStrZip ? pStrZip : L"");
}

CDuiString CPaintManagerUI::GetResourceZip()
{
    return UiResources::ResourceZip();
}

bool CPaintManagerUI::LoadResource(LPCTSTR pstrName, std::string& bytes)
{
    return UiResources::Load(pstrName ? pstrName : L"", bytes);
}

void CPaintManagerUI::DeclarePerMonitorDpiAwareness()
{
    // The function is looked up at run time and may be absent. Version 2 is tried first, and a
    // system that refuses it gets the first version. Call this before the process creates a
    // window, while the setting can still be made.
    const auto setContext = theSystemCalls().setProcessDpiAwarenessContext;
    if (setContext && !setContext(reinterpret_cast<HANDLE>(-4))) // per monitor, version 2
        setContext(reinterpret_cast<HANDLE>(-3));                // per monitor
}

void CPaintManagerUI::MessageLoop()
{
    MSG msg = {};
    // Zero is WM_QUIT and -1 an error; both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A key taken by the kit is neither translated nor dispatched, so a Tab that moved the
        // focus does not also reach the field.
        if (!TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

bool CPaintManagerUI::TranslateMessage(const LPMSG pMsg)
{
    if (!pMsg || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return false;
    std::vector<CPaintManagerUI*> managers;
    {
        // Copied under the lock and used after its release, because filters and handlers may
        // create or destroy managers, which takes the same lock.
        std::lock_guard<std::mutex> guard(Managers().lock);
        managers = Managers().managers;
    }
    // The window itself, else the top-level window it is a child of (an edit's window); never an
    // owner: a modal box's keys are its own, not its owner's.
    const HWND root = GetAncestor(pMsg->hwnd, GA_ROOT);
    for (HWND target : {pMsg->hwnd, root}) {
        for (CPaintManagerUI* manager : managers) {
            if (manager->m_hWnd && manager->m_hWnd == target) {
                LRESULT result = 0;
                // The first match decides: if it does not take the key, the root's manager is not
                // asked, and the message loop dispatches the message as usual.
                return manager->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam,
                                                  result);
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- life

struct CPaintManagerUI::Offscreen {
    GdiBitmap bitmap;
    MemoryDC dc; // gone first, so that the bitmap is no longer selected when it is deleted
    SIZE size = {0, 0};
};

CPaintManagerUI::CPaintManagerUI()
    : m_fonts(std::make_unique<UiFontCache>()), m_nextTimerId(kFirstControlTimer),
      m_offscreen(std::make_unique<Offscreen>()), m_accessible(nullptr, ReleaseUiAccessible),
      m_queue(ClosedQueue())
{
    std::lock_guard<std::mutex> guard(Managers().lock);
    Managers().managers.push_back(this);
}

CPaintManagerUI::~CPaintManagerUI()
{
    // Also for a window destroyed without its last message reaching us (DetachAndDestroy).
    m_queue->WindowGone();
    {
        std::lock_guard<std::mutex> guard(Managers().lock);
        auto& list = Managers().managers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_accessible.reset();
    for (const TimerInfo& timer : m_timers)
        if (m_hWnd)
            ::KillTimer(m_hWnd, timer.windowId);
    m_timers.clear();
    m_tooltip.Destroy();
    CControlUI* root = m_pRoot;
    // Cleared before the delete, so that calls made while the controls go down find no root to
    // walk.
    m_pRoot = nullptr;
    delete root; // reaps every control, which empties the tables
}

void CPaintManagerUI::Init(HWND hWnd)
{
    m_queue->WindowGone(); // nothing meant for an earlier window reaches this one
    m_queue =
        hWnd ? std::make_shared<WindowQueue>(PostMessageTo(hWnd, WorkMessage())) : ClosedQueue();
    // Stored before the calls below, which need the window: SetDpi repaints it, and SetTransparent
    // applies an opacity that was set earlier and could until now just be remembered.
    m_hWnd = hWnd;
    EnsureGdiplus();
    if (hWnd)
        SetDpi(WindowDpi(hWnd));
    if (m_nOpacity < 255)
        SetTransparent(m_nOpacity);
    if (!m_accessible)
        m_accessible.reset(CreateUiAccessible(this));
    if (hWnd)
        m_images.StartBackgroundDecoding(hWnd, m_queue);
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl)
{
    // Attaching the current root again changes nothing; otherwise it would be deleted and then
    // used.
    if (m_pRoot == pControl)
        return pControl != nullptr;
    // The old focus gets its kill-focus event while it still exists.
    SetFocus(nullptr);
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
    CControlUI* old = m_pRoot;
    m_pRoot = nullptr;
    delete old;
    m_pRoot = pControl;
    if (!pControl)
        return false;
    pControl->SetManager(this, nullptr, true);
    m_updateNeeded = true;
    m_initPending = true;
    // Asks for the first layout and "windowinit" even if no paint comes, as for a hidden window.
    PostWork();
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
    return true;
}

// ---------------------------------------------------------------- notifiers and filters

namespace {
// Refuses null and an item already in the list, so one removal is enough to take it out.
template <typename T> bool AddUnique(std::vector<T*>& list, T* item)
{
    if (!item || std::find(list.begin(), list.end(), item) != list.end())
        return false;
    list.push_back(item);
    return true;
}
template <typename T> bool RemoveItem(std::vector<T*>& list, T* item)
{
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}
} // namespace

bool CPaintManagerUI::AddNotifier(INotifyUI* pControl)
{
    return m_notifications.AddListener(pControl);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* pControl)
{
    return m_notifications.RemoveListener(pControl);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* pFilter)
{
    return AddUnique(m_messageFilters, pFilter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* pFilter)
{
    return RemoveItem(m_messageFilters, pFilter);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* pFilter)
{
    return AddUnique(m_preMessageFilters, pFilter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* pFilter)
{
    return RemoveItem(m_preMessageFilters, pFilter);
}

// ---------------------------------------------------------------- finding controls

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const
{
    if (!pstrName || !*pstrName)
        return nullptr;
    // Controls may share a name: the one registered first is found, and once it leaves, the next
    // takes its place.
    auto found = m_names.find(pstrName);
    return found == m_names.end() || found->second.empty() ? nullptr : found->second.front();
}

CControlUI* CPaintManagerUI::FindControl(POINT pt)
{
    return FindControlAtLayout(LayoutPoint(pt));
}

CControlUI* CPaintManagerUI::FindControlAtLayout(POINT pt)
{
    // Hit tests need current rectangles, so a pending layout is done first.
    UpdateLayout();
    return m_pRoot ? m_pRoot->FindControlAt(pt) : nullptr;
}

// Searches below one parent, so the same name may occur elsewhere in the window; it walks the
// subtree instead of using the name table.
CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const
{
    if (!pParent || !pstrName)
        return nullptr;
    std::vector<CControlUI*> controls;
    pParent->CollectControls(controls);
    for (CControlUI* control : controls)
        if (control->GetName() == pstrName)
            return control;
    return nullptr;
}

std::vector<CControlUI*> CPaintManagerUI::AllControls()
{
    std::vector<CControlUI*> controls;
    if (m_pRoot)
        m_pRoot->CollectControls(controls);
    return controls;
}

void CPaintManagerUI::InitControl(CControlUI* pControl)
{
    if (!pControl->GetName().empty())
        m_names[pControl->GetName()].push_back(pControl);
}

// An empty name stands for no entry, so ReapObjects removes a control by renaming it to an empty
// one. A name left without controls is erased.
void CPaintManagerUI::RenameControl(CControlUI* pControl, const std::wstring& oldName,
                                    const std::wstring& newName)
{
    if (!oldName.empty()) {
        auto found = m_names.find(oldName);
        if (found != m_names.end()) {
            RemoveItem(found->second, pControl);
            if (found->second.empty())
                m_names.erase(found);
        }
    }
    if (!newName.empty())
        m_names[newName].push_back(pControl);
}

// Drops the plain pointers the manager holds to a control that is going away; a pointer kept in a
// new table has to be cleared here too. Queued accessible actions are not searched, because their
// life tokens expire with the control.
void CPaintManagerUI::ReapObjects(CControlUI* pControl)
{
    if (!pControl)
        return;
    if (m_pEventHover == pControl) {
        m_pEventHover = nullptr;
        HideToolTip();
    }
    if (m_pEventClick == pControl) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once: that handler would
        // otherwise send a button event to the dying control.
        m_pEventClick = nullptr;
        if (m_hWnd && GetCapture() == m_hWnd)
            ReleaseCapture();
    }
    // No kill-focus event is sent, as the control is going away.
    if (m_pFocus == pControl)
        m_pFocus = nullptr;
    if (m_pTooltipControl == pControl)
        HideToolTip();
    KillTimer(pControl);
    RenameControl(pControl, pControl->GetName(), L"");
    for (auto group = m_optionGroups.begin(); group != m_optionGroups.end();) {
        RemoveItem(group->second, pControl);
        group = group->second.empty() ? m_optionGroups.erase(group) : std::next(group);
    }
    for (auto native = m_nativeWindows.begin(); native != m_nativeWindows.end();)
        native = native->second == pControl ? m_nativeWindows.erase(native) : std::next(native);
    m_notifications.Forget(pControl);
}

void CPaintManagerUI::AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl)
{
    if (pStrGroupName && *pStrGroupName)
        AddUnique(m_optionGroups[pStrGroupName], pControl);
}

// Points into the table. Removing the last member erases the group and this list with it, so a
// caller that runs handlers has to copy the list or ask again.
const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(LPCTSTR pStrGroupName) const
{
    if (!pStrGroupName)
        return nullptr;
    auto found = m_optionGroups.find(pStrGroupName);
    return found == m_optionGroups.end() ? nullptr : &found->second;
}

void CPaintManagerUI::RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl)
{
    if (!pStrGroupName)
        return;
    auto found = m_optionGroups.find(pStrGroupName);
    if (found == m_optionGroups.end())
        return;
    RemoveItem(found->second, pControl);
    if (found->second.empty())
        m_optionGroups.erase(found);
}

void CPaintManagerUI::RegisterNativeWindow(HWND hWnd, CControlUI* pControl)
{
    if (hWnd)
        m_nativeWindows[hWnd] = pControl;
}

void CPaintManagerUI::UnregisterNativeWindow(HWND hWnd)
{
    m_nativeWindows.erase(hWnd);
}

CControlUI* CPaintManagerUI::NativeOwner(HWND child) const
{
    auto found = m_nativeWindows.find(child);
    return found == m_nativeWindows.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------- window settings

void CPaintManagerUI::SetRoundCorner(int cx, int cy)
{
    m_szRoundCorner = SIZE{std::max(0, cx), std::max(0, cy)};
    ApplyRoundCorner();
}

void CPaintManagerUI::SetInitSize(int cx, int cy)
{
    // A size of -5 becomes 0 and one of 20000 becomes 16384.
    m_szInitWindowSize =
        SIZE{std::max(0, std::min(cx, kMaxBufferSide)), std::max(0, std::min(cy, kMaxBufferSide))};
}

void CPaintManagerUI::SetMinInfo(int cx, int cy)
{
    m_szMinWindow = SIZE{std::max(0, cx), std::max(0, cy)};
}

void CPaintManagerUI::SetMaxInfo(int cx, int cy)
{
    m_szMaxWindow = SIZE{std::max(0, cx), std::max(0, cy)};
}

void CPaintManagerUI::SetTransparent(int nOpacity)
{
    // Without a window the value is just kept, and Init applies it.
    m_nOpacity = std::max(0, std::min(nOpacity, 255));
    if (!m_hWnd)
        return;
    const LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    if (m_nOpacity < 255) {
        // The style has to be set first: SetLayeredWindowAttributes fails on a window that is not
        // layered.
        SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_nOpacity), LWA_ALPHA);
    } else if (exStyle & WS_EX_LAYERED) {
        SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
    }
}

void CPaintManagerUI::SetDpi(int dpi)
{
    const DpiScale scale(dpi);
    // The same scale again costs nothing; a new one puts the fonts and the layout out of date
    // together.
    if (scale.Dpi() == m_scale.Dpi())
        return;
    m_scale = scale;
    m_fonts->SetScale(m_scale);
    m_updateNeeded = true;
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

RECT CPaintManagerUI::DeviceRect(const RECT& layout) const
{
    return ToRect(m_scale.ToDevice(ToUiRect(layout)));
}

RECT CPaintManagerUI::LayoutRect(const RECT& device) const
{
    return ToRect(m_scale.ToLayout(ToUiRect(device)));
}

POINT CPaintManagerUI::LayoutPoint(POINT device) const
{
    return POINT{m_scale.PointToLayout(device.x), m_scale.PointToLayout(device.y)};
}

SIZE CPaintManagerUI::DeviceSize(SIZE layout) const
{
    return SIZE{m_scale.ToDevice(layout.cx), m_scale.ToDevice(layout.cy)};
}

void CPaintManagerUI::OnDpiChanged(int dpi, const RECT* suggested)
{
    // The new scale comes first, so that messages sent during the resize already convert with it.
    SetDpi(dpi);
    // Other windows of the same layout place themselves at the system's suggestion, which keeps
    // the window under the pointer as it crosses to the other monitor.
    if (m_hWnd && suggested)
        SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyRoundCorner();
    NeedUpdate(); // native children take the new font and place in the next layout
}

void CPaintManagerUI::ApplyRoundCorner()
{
    // A minimised window's rectangle says nothing about its real size; WM_SIZE brings us back here
    // when it is restored.
    if (!m_hWnd || IsIconic(m_hWnd) || (m_szRoundCorner.cx == 0 && m_szRoundCorner.cy == 0))
        return;
    RECT window;
    GetWindowRect(m_hWnd, &window);
    const SIZE corner = GetRoundCorner();
    // The region leaves out its right and bottom edge, so a window 300 wide asks for 301.
    GdiRegion region(CreateRoundRectRgn(0, 0, window.right - window.left + 1,
                                        window.bottom - window.top + 1, corner.cx, corner.cy));
    // Once the window takes the region, the system owns it.
    if (region && SetWindowRgn(m_hWnd, region.Get(), TRUE))
        region.Release();
}

// ---------------------------------------------------------------- fonts, pictures, defaults

void CPaintManagerUI::AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                              bool bItalic, bool bDefault)
{
    m_fonts->Add(id, pStrFontName ? pStrFontName : L"", nSize, bBold, bUnderline, bItalic,
                 bDefault);
    NeedUpdate();
}

HFONT CPaintManagerUI::GetDefaultFont()
{
    return m_fonts->Default();
}

HFONT CPaintManagerUI::GetFont(int id)
{
    return m_fonts->Get(id);
}

int CPaintManagerUI::GetFontHeight(HFONT font)
{
    // Measured in pixels and returned in layout units, ready to be added to control rectangles.
    return m_scale.ToLayout(m_fonts->Height(font, m_hWnd));
}

std::shared_ptr<UiImage> CPaintManagerUI::GetImage(const std::wstring& name)
{
    return m_images.Get(name);
}

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList)
{
    // A second list for the same name replaces the first.
    if (pStrControlName && pStrControlAttrList)
        m_defaultAttributes[pStrControlName] = pStrControlAttrList;
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR pStrControlName) const
{
    if (!pStrControlName)
        return nullptr;
    auto found = m_defaultAttributes.find(pStrControlName);
    return found == m_defaultAttributes.end() ? nullptr : found->second.c_str();
}

// ---------------------------------------------------------------- notifications

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam,
                                 LPARAM lParam, bool bAsync)
{
    TNotifyUI msg;
    msg.pSender = pControl;
    msg.sType = pstrMessage ? pstrMessage : L"";
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, bAsync);
}

void CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync)
{
    // Filled in here, so values a caller put in these two fields are overwritten.
    Msg.ptMouse = m_lastMouse;
    Msg.dwTimestamp = GetTickCount();
    // Without a sender the notification lives as long as the window.
    const LifeToken sender = Msg.pSender ? Msg.pSender->Life() : m_life.Token();
    if (bAsync) {
        m_notifications.Queue(Msg, Msg.pSender, sender);
        PostWork();
        return;
    }
    m_notifications.Send(Msg, sender);
}

// Stores the request for DoPostedWork instead of acting now, so the caller returns before handlers
// run. With setValue false the control is activated and the value ignored.
void CPaintManagerUI::QueueAccessibleAction(CControlUI* pControl, bool setValue,
                                            const std::wstring& value)
{
    if (!pControl)
        return;
    m_actions.push_back(QueuedAction{pControl, pControl->Life(), setValue, value});
    PostWork();
}

void CPaintManagerUI::PostWork()
{
    // One message on its way is enough for the work queued so far. A failed post leaves the flag
    // false, so the next call tries again.
    if (m_workPosted || !m_hWnd)
        return;
    m_workPosted = PostMessageW(m_hWnd, WorkMessage(), 0, 0) != FALSE;
}

void CPaintManagerUI::DoPostedWork()
{
    // Cleared first: work added by the handlers below needs a message of its own.
    m_workPosted = false;
    const LifeToken self = m_life.Token();
    if (m_initPending && m_pRoot) {
        UpdateLayout(); // sends "windowinit" after the first layout
        if (!self.Alive())
            return;
    }
    m_notifications.DeliverQueued();
    std::deque<QueuedAction> actions;
    actions.swap(m_actions);
    for (QueuedAction& action : actions) {
        if (!self.Alive())
            return;
        // An earlier action may have deleted this control, so its plain pointer is used only while
        // the token is alive.
        if (!action.life.Alive())
            continue;
        if (action.setValue)
            action.control->SetText(action.value.c_str());
        else
            action.control->Activate();
    }
    if (!self.Alive())
        return;
    // Held here: a request may delete this object along with its window.
    const std::shared_ptr<WindowQueue> queue = m_queue;
    queue->Drain();
}

// ---------------------------------------------------------------- timers

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse)
{
    if (!m_hWnd || !pControl)
        return false;
    // A control that sets the same id again restarts its timer with the new period.
    for (const TimerInfo& timer : m_timers)
        if (timer.control == pControl && timer.localId == nTimerID)
            return ::SetTimer(m_hWnd, timer.windowId, uElapse, nullptr) != 0;
    // Controls choose ids on their own, so two of them may both use 1. The window gets a number
    // that is unique here, and WM_TIMER translates it back.
    const UINT_PTR id = m_nextTimerId++;
    if (!::SetTimer(m_hWnd, id, uElapse, nullptr))
        return false;
    m_timers.push_back(TimerInfo{pControl, nTimerID, id});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID)
{
    for (auto timer = m_timers.begin(); timer != m_timers.end(); ++timer) {
        if (timer->control == pControl && timer->localId == nTimerID) {
            if (m_hWnd)
                ::KillTimer(m_hWnd, timer->windowId);
            m_timers.erase(timer);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI* pControl)
{
    for (auto timer = m_timers.begin(); timer != m_timers.end();) {
        if (timer->control == pControl) {
            if (m_hWnd)
                ::KillTimer(m_hWnd, timer->windowId);
            timer = m_timers.erase(timer);
        } else {
            ++timer;
        }
    }
}

// ---------------------------------------------------------------- focus

void CPaintManagerUI::SetFocus(CControlUI* pControl)
{
    // Nothing to do, and no repeated events, when an edit reports a focus it already has.
    if (pControl == m_pFocus)
        return;
    const LifeToken self = m_life.Token();
    CControlUI* old = m_pFocus;
    // Set before the events, so that handlers see the new focus and a nested call can be noticed
    // below.
    m_pFocus = pControl;
    if (old) {
        const LifeToken oldLife = old->Life();
        SendEvent(old, UIEVENT_KILLFOCUS, m_lastMouse);
        if (!self.Alive())
            return;
        if (oldLife.Alive())
            SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
        if (!self.Alive())
            return;
    }
    // A handler may have moved the focus on. If it deleted pControl, ReapObjects has set m_pFocus
    // to null, so this comparison catches that too.
    if (!pControl || m_pFocus != pControl)
        return;
    // Native children (edits) hold the keyboard themselves; everything else through our window.
    if (m_hWnd && !NativeOwner(::GetFocus()) && ::GetFocus() != m_hWnd &&
        std::none_of(m_nativeWindows.begin(), m_nativeWindows.end(),
                     [pControl](const auto& entry) { return entry.second == pControl; }))
        ::SetFocus(m_hWnd);
    const LifeToken life = pControl->Life();
    SendEvent(pControl, UIEVENT_SETFOCUS, m_lastMouse);
    if (!self.Alive() || !life.Alive())
        return;
    SendNotify(pControl, DUI_MSGTYPE_SETFOCUS);
}

bool CPaintManagerUI::SetNextTabControl(bool bForward)
{
    std::vector<CControlUI*> all = AllControls();
    std::vector<CControlUI*> focusable;
    for (CControlUI* control : all)
        if (control->IsKeyboardEnabled() && control->IsActivatable())
            focusable.push_back(control);
    if (focusable.empty())
        return false;
    auto current = std::find(focusable.begin(), focusable.end(), m_pFocus);
    std::size_t index = 0;
    if (current != focusable.end()) {
        const std::size_t at = static_cast<std::size_t>(current - focusable.begin());
        // With three controls, forward from 2 gives (2 + 1) % 3 = 0, and backward from 0 gives (0
        // + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned value from wrapping below
        // zero.
        index =
            bForward ? (at + 1) % focusable.size() : (at + focusable.size() - 1) % focusable.size();
    } else if (!bForward) {
        // Without a focused control, forward starts at the first and backward at the last.
        index = focusable.size() - 1;
    }
    // Goes through the control's own SetFocus, so that an edit can give its native window the
    // keyboard.
    focusable[index]->SetFocus();
    return true;
}

// ---------------------------------------------------------------- layout and painting

void CPaintManagerUI::NeedUpdate()
{
    // Layout is delayed, so many changes in a row cost one pass.
    m_updateNeeded = true;
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate(const RECT& rcItem)
{
    if (!m_hWnd)
        return;
    // One pixel more on each side: the edges of a scaled rectangle are rounded.
    RECT device = DeviceRect(rcItem);
    if (!m_scale.IsIdentity())
        InflateRect(&device, 1, 1);
    InvalidateRect(m_hWnd, &device, FALSE);
}

void CPaintManagerUI::UpdateLayout()
{
    if (!m_hWnd || !m_pRoot)
        return;
    if (m_updateNeeded) {
        // Cleared before placing, so a control that asks for another layout during Place sets it
        // again.
        m_updateNeeded = false;
        RECT client;
        GetClientRect(m_hWnd, &client);
        // An empty client area, as in a minimised window, is not laid out, except while
        // "windowinit" is still to come, which has to follow a layout.
        if (!IsRectEmpty(&client) || m_initPending) {
            m_pRoot->Place(LayoutRect(client), false);
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
    }
    if (m_initPending) {
        // Cleared before sending: a handler that causes another layout must not get a second
        // "windowinit".
        m_initPending = false;
        SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT);
    }
}

void CPaintManagerUI::Paint()
{
    const LifeToken self = m_life.Token();
    UpdateLayout(); // before BeginPaint: "windowinit" handlers may change the tree
    if (!self.Alive())
        return;
    // Layout may change sizes: settle it before painting (a bounded number of passes).
    for (int pass = 0; pass < 3 && m_updateNeeded; ++pass)
        UpdateLayout();

    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (!dc)
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    RECT area;
    if (IntersectRect(&area, &ps.rcPaint, &client) && width > 0 && height > 0) {
        // The update is painted band by band through one strip of rows as wide as the window,
        // instead of through a picture of the whole window: a large window at a high scale then
        // keeps and first touches about a megabyte instead of tens, and each band is copied to
        // the window while it is still in the processor's cache.
        Offscreen& buffer = *m_offscreen;
        // At 4 bytes a pixel, a width of 1000 gives 1048576 / 4000 = 262 rows; a width of 8000
        // gives 32, which is raised to 64; a window 200 high needs no more than 200.
        const int rows = std::min(height, std::max(kMinStripRows, kStripBytes / (4 * width)));
        if ((buffer.size.cx != width || buffer.size.cy != rows) && width <= kMaxBufferSide) {
            // The device context goes first, because a bitmap still selected into one cannot be
            // deleted.
            buffer.dc.Reset();
            buffer.bitmap.Reset();
            buffer.size = SIZE{0, 0};
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = width;
            // A negative height puts the top row first in memory.
            info.bmiHeader.biHeight = -rows;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            void* bits = nullptr;
            buffer.bitmap.Reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
            // If the bitmap cannot be made, the size stays zero and painting goes straight to the
            // window.
            if (buffer.bitmap) {
                buffer.dc = MemoryDC(dc);
                buffer.dc.Select(buffer.bitmap.Get());
                buffer.size = SIZE{width, rows};
            }
        }
        const bool buffered = buffer.dc.Get() && buffer.size.cx == width && buffer.size.cy == rows;
        const COLORREF base = GetSysColor(COLOR_WINDOW);
        const int step = buffered ? rows : area.bottom - area.top;
        // With 262 rows, an area from 0 to 600 is painted as 0 to 262, 262 to 524 and 524 to 600.
        // Unbuffered, one step covers it.
        for (int top = area.top; top < area.bottom; top += step) {
            const RECT band = {area.left, top, area.right, std::min<LONG>(top + step, area.bottom)};
            {
                // Buffered, the strip's first row is the band's first row.
                UiCanvas canvas(buffered ? buffer.dc.Get() : dc, m_scale, band,
                                buffered ? POINT{0, top} : POINT{0, 0});
                // Covers the last band's pixels still in the strip; WM_ERASEBKGND paints nothing,
                // so the background comes from here.
                canvas.FillBackground(base);
                const RECT layoutArea = ToRect(m_scale.CoverInLayout(ToUiRect(band)));
                UiCanvas::ClipScope clip(canvas, layoutArea);
                if (m_pRoot)
                    m_pRoot->DoPaint(canvas, layoutArea);
            }
            // Columns sit at their window position in the strip, while rows start at zero. The
            // canvas has been destroyed by now, before the strip is read.
            if (buffered)
                BitBlt(dc, band.left, band.top, band.right - band.left, band.bottom - band.top,
                       buffer.dc.Get(), band.left, 0, SRCCOPY);
        }
    }
    EndPaint(m_hWnd, &ps);
}

// ---------------------------------------------------------------- input

void CPaintManagerUI::SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam,
                                LPARAM lParam)
{
    if (!control)
        return;
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.ptMouse = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    event.dwTimestamp = GetTickCount();
    // GetKeyState is negative while the key is down.
    event.wKeyState = static_cast<WORD>((GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0) |
                                        (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0));
    if (type == UIEVENT_KEYDOWN || type == UIEVENT_CHAR)
        event.chKey = static_cast<TCHAR>(wParam);
    // This is the last step, as the handler may delete the control or this manager.
    control->Event(event);
}

void CPaintManagerUI::UpdateHover(CControlUI* control, POINT pt)
{
    if (control == m_pEventHover)
        return;
    const LifeToken self = m_life.Token();
    CControlUI* old = m_pEventHover;
    // Changed before the events, so that the check below can tell whether the leave handler moved
    // the hover or deleted the new control.
    m_pEventHover = control;
    HideToolTip();
    if (old)
        SendEvent(old, UIEVENT_MOUSELEAVE, pt);
    if (!self.Alive() || m_pEventHover != control)
        return;
    if (control)
        SendEvent(control, UIEVENT_MOUSEENTER, pt);
}

void CPaintManagerUI::ShowToolTip(CControlUI* control)
{
    if (!control || control->GetToolTip().empty() || !m_hWnd)
        return;
    // Remembered if it was shown, since HideToolTip hides the tip for a remembered control.
    if (m_tooltip.Show(m_hWnd, control->GetToolTip()))
        m_pTooltipControl = control;
}

void CPaintManagerUI::HideToolTip()
{
    if (m_pTooltipControl)
        m_tooltip.Hide(m_hWnd);
    m_pTooltipControl = nullptr;
}

// Runs on the window's last message and lets go of the window while the control tree stays, so
// that Init can take another one. m_hWnd is cleared near the end, because stopping the timers
// still needs it.
void CPaintManagerUI::WindowGone()
{
    m_queue->WindowGone();
    m_images.StopBackgroundDecoding();
    for (const TimerInfo& timer : m_timers)
        ::KillTimer(m_hWnd, timer.windowId);
    m_timers.clear();
    m_tooltip.Destroy();
    m_pTooltipControl = nullptr;
    // Native children die with the window; controls must not use their handles any more.
    std::map<HWND, CControlUI*> natives;
    // Swapped out first, so that the loop does not depend on a table the controls can change.
    natives.swap(m_nativeWindows);
    for (auto& entry : natives)
        entry.second->OnNativeWindowGone();
    if (m_accessible)
        m_accessible.reset();
    m_hWnd = nullptr;
    m_workPosted = false;
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    // Runs over a copy, since a filter may add or remove filters while it is called.
    for (IMessageFilterUI* filter : std::vector<IMessageFilterUI*>(m_preMessageFilters)) {
        bool handled = false;
        lRes = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled)
            return true;
    }
    // Ctrl+Tab and Alt+Tab are left alone. Shift turns the direction round, and with nothing to
    // focus the key goes on to the window.
    if (uMsg == WM_KEYDOWN && wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0)
        return SetNextTabControl(GetKeyState(VK_SHIFT) >= 0);
    return false;
}

// True means the message is finished and lRes is its result; false leaves it to the window's
// further handling, even when something was done here, as for WM_SIZE.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    lRes = 0;
    if (!m_hWnd)
        return false;
    for (IMessageFilterUI* filter : std::vector<IMessageFilterUI*>(m_messageFilters)) {
        bool handled = false;
        lRes = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled)
            return true;
    }
    const LifeToken self = m_life.Token();
    // The number is known at run time, so it cannot be a case of the switch.
    if (uMsg == WorkMessage()) {
        DoPostedWork();
        return true;
    }
    switch (uMsg) {
    case WM_PAINT:
        Paint();
        return true;
    case WM_ERASEBKGND:
        // Claims the erase, because Paint fills the background itself; a separate erase would
        // flicker.
        lRes = 1;
        return true;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            m_updateNeeded = true;
            ApplyRoundCorner();
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return false;
    case WM_TIMER:
        for (const TimerInfo& timer : m_timers) {
            if (timer.windowId == wParam) {
                // Returns straight after the event: the handler may start or stop timers, and the
                // loop's iterator would then be invalid.
                SendEvent(timer.control, UIEVENT_TIMER, m_lastMouse, timer.localId);
                return true;
            }
        }
        return false;
    case WM_MOUSEMOVE: {
        const POINT pt = LayoutPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        m_lastMouse = pt;
        // Tracking ends once it has reported, so it is requested again on the first move after a
        // hover or leave.
        if (!m_mouseTracking) {
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE | TME_HOVER, m_hWnd, HOVER_DEFAULT};
            m_mouseTracking = TrackMouseEvent(&track) != FALSE;
        }
        CControlUI* control = FindControlAtLayout(pt);
        UpdateHover(control, pt);
        if (!self.Alive())
            return true;
        // While the button is down, the pressed control gets the moves, even outside its
        // rectangle.
        if (m_pEventClick)
            SendEvent(m_pEventClick, UIEVENT_MOUSEMOVE, pt, wParam);
        else if (m_pEventHover)
            SendEvent(m_pEventHover, UIEVENT_MOUSEMOVE, pt, wParam);
        return false;
    }
    case WM_MOUSEHOVER:
        m_mouseTracking = false;
        ShowToolTip(m_pEventHover);
        return false;
    case WM_MOUSELEAVE:
        m_mouseTracking = false;
        // During a press the hover stays as it is.
        if (!m_pEventClick)
            UpdateHover(nullptr, m_lastMouse);
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT pt = LayoutPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        m_lastMouse = pt;
        HideToolTip();
        CControlUI* control = FindControlAtLayout(pt);
        if (!control || !control->IsEnabled())
            return false;
        m_pEventClick = control;
        SetCapture(m_hWnd);
        if (control->IsKeyboardEnabled())
            SetFocus(control);
        // Focus handlers have run and may have deleted the control, which also clears
        // m_pEventClick.
        if (!self.Alive() || m_pEventClick != control)
            return true;
        SendEvent(control, uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, pt,
                  wParam);
        return true;
    }
    case WM_LBUTTONUP: {
        const POINT pt = LayoutPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        m_lastMouse = pt;
        CControlUI* control = m_pEventClick;
        // Cleared before the release, so that WM_CAPTURECHANGED, which comes at once, finds no
        // pressed control and sends no second button-up.
        m_pEventClick = nullptr;
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        if (!control)
            return false;
        SendEvent(control, UIEVENT_BUTTONUP, pt, wParam);
        return true;
    }
    case WM_CAPTURECHANGED:
        // Capture taken away mid-press: let the pressed control go without a click.
        if (m_pEventClick && reinterpret_cast<HWND>(lParam) != m_hWnd) {
            CControlUI* control = m_pEventClick;
            m_pEventClick = nullptr;
            // The point (-16384, -16384) lies far outside the window, so a test such as the list
            // item's PtInRect fails.
            SendEvent(control, UIEVENT_BUTTONUP, POINT{-kMaxBufferSide, -kMaxBufferSide});
        }
        return false;
    case WM_MOUSEWHEEL: {
        // The wheel message brings screen coordinates, unlike the other mouse messages here.
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(m_hWnd, &pt);
        pt = LayoutPoint(pt);
        CControlUI* control = FindControlAtLayout(pt);
        if (!control)
            return false;
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        // A turn away from the user, such as 120, is a line up; the amount travels in lParam.
        SendEvent(control, UIEVENT_SCROLLWHEEL, pt, delta > 0 ? SB_LINEUP : SB_LINEDOWN, delta);
        return true;
    }
    case WM_SETCURSOR:
        // Over a native child, wParam is the child, and the cursor is left to it.
        if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd) {
            ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            lRes = TRUE;
            return true;
        }
        return false;
    case WM_KEYDOWN:
    case WM_CHAR:
        if (!m_pFocus)
            return false;
        SendEvent(m_pFocus, uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : UIEVENT_CHAR, m_lastMouse,
                  wParam, lParam);
        return true;
    case WM_COMMAND: {
        // Native children (edits) report through the control that owns them.
        CControlUI* control = NativeOwner(reinterpret_cast<HWND>(lParam));
        if (!control)
            return false;
        control->OnNativeCommand(HIWORD(wParam));
        return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        // A read-only or disabled edit asks with the static message, so both are answered alike.
        // Without a brush the system's colours apply.
        CControlUI* control = NativeOwner(reinterpret_cast<HWND>(lParam));
        HBRUSH brush = control ? control->OnNativeColor(reinterpret_cast<HDC>(wParam)) : nullptr;
        lRes = reinterpret_cast<LRESULT>(brush);
        return brush != nullptr;
    }
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return true;
    case WM_GETOBJECT:
        // Both are cut to 32 bits: OBJID_CLIENT is negative and may arrive without its upper half
        // on 64-bit Windows.
        if (m_accessible && static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
            lRes = AccessibleResult(m_accessible.get(), wParam);
            return lRes != 0;
        }
        return false;
    case WM_NCDESTROY:
        WindowGone();
        return false;
    default:
        return false;
    }
}
