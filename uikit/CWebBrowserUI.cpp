/*
 * Hosts the system's web browser object as a control and reports pages that do not arrive. Place
 * or DoInit leads to Start, which creates a Host, the container side of the browser, and an Events
 * sink; Stop takes both down when the manager changes, the native window goes or the control is
 * destroyed. NavigateUrl puts a watch on the address. PageArrived ends it quietly, while an error,
 * a timeout or a failed start ends it in ReportUnavailable, which queues a notification.
 */
#include "CWebBrowserUI.h"

#include "CPaintManagerUI.h"
#include "ComObject.h"

#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <ole2.h>
#include <oleacc.h>

#include <cwchar>
#include <new>

namespace {
const CLSID kClsidWebBrowser = {
    0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const IID kIidWebBrowser2 = {
    0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
const IID kDiidWebBrowserEvents2 = {
    0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

// Event arguments arrive last first; strings either directly or through a VARIANT reference.
const VARIANT* Argument(const DISPPARAMS* params, UINT fromLast)
{
    // An index past the arguments gives null, which the readers below treat like an argument of
    // the wrong type.
    if (!params || fromLast >= params->cArgs)
        return nullptr;
    return &params->rgvarg[fromLast];
}

std::wstring StringArgument(const DISPPARAMS* params, UINT fromLast)
{
    const VARIANT* value = Argument(params, fromLast);
    if (value && value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal)
        value = value->pvarVal;
    // The length comes from the BSTR itself. A null BSTR is a valid empty string and gives the
    // same result as a missing argument.
    if (value && value->vt == VT_BSTR && value->bstrVal)
        return std::wstring(value->bstrVal, SysStringLen(value->bstrVal));
    return {};
}

long LongArgument(const DISPPARAMS* params, UINT fromLast)
{
    const VARIANT* value = Argument(params, fromLast);
    if (value && value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal)
        value = value->pvarVal;
    return value && value->vt == VT_I4 ? value->lVal : 0;
}

void SetCancel(const DISPPARAMS* params, UINT fromLast, bool cancel)
{
    const VARIANT* value = Argument(params, fromLast);
    // Only ever writes true: when the handler does not cancel, the flag keeps the value it arrived
    // with.
    if (cancel && value && value->vt == (VT_BYREF | VT_BOOL) && value->pboolVal)
        *value->pboolVal = VARIANT_TRUE;
}

// Both are ids within this control; they come back as wParam of UIEVENT_TIMER in DoEvent.
constexpr UINT kLoadTimer = 1;
constexpr UINT kStartTimer = 2;

// Empty addresses and about: pages, such as the blank page, are not watched. The test serves both
// the address asked for and the one that arrives.
bool IsWatched(const std::wstring& url)
{
    return !url.empty() && _wcsnicmp(url.c_str(), L"about:", 6) != 0;
}

} // namespace

// Receives the browser's DWebBrowserEvents2 and hands them to the control's event handler.
class CWebBrowserUI::Events final : public DispatchObject<IDispatch> {
  public:
    explicit Events(CWebBrowserUI* owner)
        : DispatchObject<IDispatch>(kDiidWebBrowserEvents2), m_owner(owner)
    {
    }
    // The browser may hold this object longer than the control lives; without an owner, Invoke
    // ignores what still arrives.
    void Detach() { m_owner = nullptr; }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) override
    {
        // Without a handler of the window's own the defaults answer.
        static CWebBrowserEventHandler defaults;
        if (!m_owner)
            return S_OK;
        CWebBrowserEventHandler* handler =
            m_owner->m_pEventHandler ? m_owner->m_pEventHandler : &defaults;
        bool cancel = false;
        switch (id) {
        // The URL is second of seven arguments, so counted from the last it has index 5, and
        // Cancel has 0.
        case DISPID_BEFORENAVIGATE2: // pDisp, URL, Flags, TargetFrameName, PostData, Headers,
                                     // Cancel
            handler->BeforeNavigate2(m_owner, StringArgument(params, 5), cancel);
            SetCancel(params, 0, cancel);
            break;
        case DISPID_NAVIGATECOMPLETE2: // pDisp, URL
            handler->NavigateComplete2(m_owner, StringArgument(params, 0));
            break;
        case DISPID_DOCUMENTCOMPLETE: // pDisp, URL
            handler->DocumentComplete(m_owner, StringArgument(params, 0));
            // The handler may have caused a Stop, which clears m_owner, so it is tested again
            // before use.
            if (m_owner)
                m_owner->PageArrived(StringArgument(params, 0));
            break;
        case DISPID_NAVIGATEERROR: // pDisp, URL, Frame, StatusCode, Cancel
            handler->NavigateError(m_owner, StringArgument(params, 3), LongArgument(params, 1),
                                   cancel);
            SetCancel(params, 0, cancel);
            if (m_owner)
                m_owner->PageFailed(StringArgument(params, 3));
            break;
        // Cancel is second of five here, hence index 3 rather than 0.
        case DISPID_NEWWINDOW3: // ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl
            handler->NewWindow3(m_owner, StringArgument(params, 0), cancel);
            SetCancel(params, 3, cancel);
            break;
        default:
            break;
        }
        return S_OK;
    }

  private:
    CWebBrowserUI* m_owner;
};

// The container side of the browser object: client site, in-place site and frame in one.
class CWebBrowserUI::Host final
    : public ComObject<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame> {
  public:
    explicit Host(HWND window) : m_window(window) {}

    // The site must be set before the activation, which calls back into this object for its window
    // and rectangle. After a false result the caller still has to call Stop, since some of the
    // interfaces may already be held.
    bool Start(const RECT& rect, IDispatch* events)
    {
        if (FAILED(CoCreateInstance(kClsidWebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(&m_object))))
            return false;
        if (FAILED(m_object->SetClientSite(static_cast<IOleClientSite*>(this))))
            return false;
        // Stored before DoVerb because GetWindowContext hands out m_rect during the activation.
        m_rect = rect;
        if (FAILED(m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                                    static_cast<IOleClientSite*>(this), 0, m_window, &m_rect)))
            return false;
        // A failed query leaves its pointer null, which the other methods test for. Only a missing
        // browser interface makes the start fail.
        m_object->QueryInterface(kIidWebBrowser2, reinterpret_cast<void**>(&m_browser));
        m_object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_inPlace));
        IConnectionPointContainer* points = nullptr;
        if (events && SUCCEEDED(m_object->QueryInterface(IID_IConnectionPointContainer,
                                                         reinterpret_cast<void**>(&points)))) {
            // Without a subscription the connection point is given back, so a non-null
            // m_eventPoint means that m_eventCookie is valid for Unadvise.
            if (SUCCEEDED(points->FindConnectionPoint(kDiidWebBrowserEvents2, &m_eventPoint)) &&
                FAILED(m_eventPoint->Advise(events, &m_eventCookie))) {
                m_eventPoint->Release();
                m_eventPoint = nullptr;
            }
            points->Release();
        }
        return m_browser != nullptr;
    }

    // Events go first, so that closing the browser does not report to the control. Each pointer is
    // cleared once released, which lets Stop run after a start that got only halfway, or a second
    // time.
    void Stop()
    {
        if (m_eventPoint) {
            m_eventPoint->Unadvise(m_eventCookie);
            m_eventPoint->Release();
            m_eventPoint = nullptr;
        }
        if (m_inPlace) {
            m_inPlace->InPlaceDeactivate();
            m_inPlace->Release();
            m_inPlace = nullptr;
        }
        if (m_browser) {
            m_browser->Release();
            m_browser = nullptr;
        }
        if (m_object) {
            m_object->Close(OLECLOSE_NOSAVE);
            // Makes the object drop its reference to this host; otherwise each could keep the
            // other alive.
            m_object->SetClientSite(nullptr);
            m_object->Release();
            m_object = nullptr;
        }
        // From here on GetWindow fails and CanInPlaceActivate refuses.
        m_window = nullptr;
    }

    // Borrowed without AddRef; it must not be used after Stop.
    IWebBrowser2* Browser() const { return m_browser; }

    // Takes the window's pixels, so callers convert from layout units with DeviceRect.
    void Move(const RECT& rect, bool visible)
    {
        m_rect = rect;
        if (m_inPlace)
            m_inPlace->SetObjectRects(&m_rect, &m_rect);
        if (m_browser)
            m_browser->put_Visible(visible ? VARIANT_TRUE : VARIANT_FALSE);
        HWND child = nullptr;
        // The browser's own window is switched as well as its Visible property. SW_SHOWNA shows it
        // without activating it.
        if (m_inPlace && SUCCEEDED(m_inPlace->GetWindow(&child)) && child)
            ::ShowWindow(child, visible ? SW_SHOWNA : SW_HIDE);
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // COM wants the same IUnknown pointer at every query, and each of the three bases has one,
        // so the client site's is always given. IOleWindow is ambiguous in the same way and is
        // answered by the in-place site.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
            *object = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceFrame) ||
                 IsEqualIID(riid, IID_IOleInPlaceUIWindow))
            *object = static_cast<IOleInPlaceFrame*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        // COM callers expect an out pointer to be null after a failure.
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override
    {
        if (container)
            *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and the frame)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = m_window;
        return m_window ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return m_window ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame,
                                               IOleInPlaceUIWindow** document, LPRECT position,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO info) override
    {
        if (!frame || !document || !position || !clip || !info)
            return E_POINTER;
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // The frame handed out is this same object, and the caller will release it. The null
        // document window says that the frame also serves as the document's window.
        AddRef();
        *document = nullptr;
        *position = m_rect;
        *clip = m_rect;
        info->fMDIApp = FALSE;
        info->hwndFrame = m_window;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    // Grants the rectangle the object asks for but leaves m_rect alone, so the next Move puts the
    // control's own back.
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT rect) override
    {
        if (rect && m_inPlace)
            m_inPlace->SetObjectRects(rect, rect);
        return S_OK;
    }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: no menus, tool bars or accelerators of ours.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override
    {
        return INPLACE_E_NOTOOLSPACE;
    }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says that the key is no accelerator of the frame.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  private:
    HWND m_window;
    RECT m_rect = {0, 0, 0, 0};
    IOleObject* m_object = nullptr;
    IWebBrowser2* m_browser = nullptr;
    IOleInPlaceObject* m_inPlace = nullptr;
    IConnectionPoint* m_eventPoint = nullptr;
    DWORD m_eventCookie = 0;
};

CWebBrowserUI::CWebBrowserUI() = default;

// Takes the addresses but not the browser: host and events belong to one control, and sharing the
// pointers would release them twice. The copy starts a browser of its own once it has a window.
CWebBrowserUI::CWebBrowserUI(const CWebBrowserUI& other)
    : CControlUI(other), m_sUrl(other.m_sUrl), m_sHomePage(other.m_sHomePage)
{
}

CWebBrowserUI::~CWebBrowserUI()
{
    Stop();
}

void* CWebBrowserUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"WebBrowser") == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

bool CWebBrowserUI::IsBrowserActive() const
{
    return m_host && m_host->Browser();
}

void CWebBrowserUI::Stop()
{
    if (!m_host)
        return;
    Host* host = m_host;
    // Cleared before the host closes, so that calls coming back during the closing find no active
    // browser.
    m_host = nullptr;
    host->Stop();
    host->Release();
    if (m_events) {
        m_events->Detach();
        m_events->Release();
        m_events = nullptr;
    }
}

void CWebBrowserUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    // The browser sits in the old manager's window, so it cannot move along. The pending timer is
    // killed while m_pManager is still the manager it was set on, and the new one gets a fresh
    // attempt.
    if (pManager != m_pManager) {
        Stop();
        if (m_startPending && m_pManager)
            m_pManager->KillTimer(this, kStartTimer);
        m_bStartTried = false;
        m_startPending = false;
    }
    CControlUI::SetManager(pManager, pParent, bInit);
}

void CWebBrowserUI::DoInit()
{
    // Place calls this too, so repeating it must do no harm. A start that failed is not tried
    // again until the manager changes.
    if (m_host || m_bStartTried || m_startPending || !m_pManager || !m_pManager->GetPaintWindow())
        return;
    // Creating the browser object takes longer than everything else a window does before it is
    // shown: a window not yet on screen is shown and painted first (timers come after painting).
    if (!::IsWindowVisible(m_pManager->GetPaintWindow()) &&
        m_pManager->SetTimer(this, kStartTimer, 1)) {
        m_startPending = true;
        return;
    }
    // Reached when the window is already on screen, or when no timer could be set.
    Start();
}

void CWebBrowserUI::Start()
{
    // Set before anything can fail, so that WatchLoad can tell a failed start from one still to
    // come.
    m_bStartTried = true;
    Host* host = new (std::nothrow) Host(m_pManager->GetPaintWindow());
    if (!host)
        return;
    // If this fails the browser still runs; Host::Start then skips the subscription.
    m_events = new (std::nothrow) Events(this);
    if (!host->Start(m_pManager->DeviceRect(m_rcItem), m_events)) {
        // No browser here: the control stays an empty area.
        host->Stop();
        host->Release();
        if (m_events) {
            m_events->Detach();
            m_events->Release();
            m_events = nullptr;
        }
        // Answers for an address asked for before the start; without a watch it does nothing.
        ReportUnavailable();
        return;
    }
    // Must be set before NavigateUrl, which only stores the address while no browser is active.
    m_host = host;
    m_host->Move(m_pManager->DeviceRect(m_rcItem), IsVisible());
    // An address already asked for wins over the home page. The copy keeps the text apart from
    // m_sUrl, which NavigateUrl overwrites.
    const CDuiString first = !m_sUrl.empty() ? m_sUrl : m_sHomePage;
    if (!first.empty())
        NavigateUrl(first.c_str());
}

void CWebBrowserUI::OnNativeWindowGone()
{
    Stop();
}

void CWebBrowserUI::NavigateUrl(LPCTSTR lpszUrl)
{
    // Kept even without a browser, so that Start can navigate to it later.
    m_sUrl = lpszUrl ? lpszUrl : L"";
    // The watch begins before Navigate, so that events raised during that call already find it.
    WatchLoad();
    if (!IsBrowserActive() || m_sUrl.empty())
        return;
    BSTR url = SysAllocString(m_sUrl.c_str());
    if (!url)
        return;
    // Stands for flags, target frame, post data and headers, all left at their defaults.
    VARIANT empty;
    VariantInit(&empty);
    const HRESULT navigated = m_host->Browser()->Navigate(url, &empty, &empty, &empty, &empty);
    SysFreeString(url);
    // Reported now instead of at the timeout. Should an error event come as well, the watch is
    // already over and it adds no second report.
    if (FAILED(navigated))
        PageFailed(m_sUrl);
}

void CWebBrowserUI::WatchLoad()
{
    // The earlier watch ends first, or its timer could be counted against the new address.
    m_watching = false;
    if (m_pManager)
        m_pManager->KillTimer(this, kLoadTimer);
    if (!IsWatched(m_sUrl))
        return;
    m_watching = true;
    if (m_bStartTried && !IsBrowserActive()) {
        ReportUnavailable(); // no browser object here
        return;
    }
    // A timeout of 0 sets no limit: only an arriving page, an error or a new address then ends the
    // watch. The time also runs while the browser's start is still pending.
    if (m_pManager && m_loadTimeoutMs > 0)
        m_pManager->SetTimer(this, kLoadTimer, m_loadTimeoutMs);
}

void CWebBrowserUI::ReportUnavailable()
{
    if (!m_watching)
        return;
    // Cleared before the notification is queued, so error, timeout and failed start together give
    // one report for each watch.
    m_watching = false;
    if (m_pManager) {
        m_pManager->KillTimer(this, kLoadTimer);
        // After the current message: the report may come from inside the browser's own call.
        m_pManager->SendNotify(this, DUI_MSGTYPE_PAGEUNAVAILABLE, 0, 0, true);
    }
}

void CWebBrowserUI::PageArrived(const std::wstring& url)
{
    // The page may arrive under another address (a redirect); any document that is not the
    // blank page ends the watch.
    if (!m_watching || !IsWatched(url))
        return;
    m_watching = false;
    if (m_pManager)
        m_pManager->KillTimer(this, kLoadTimer);
}

void CWebBrowserUI::PageFailed(const std::wstring& url)
{
    // Frames inside a page report errors too, under their own addresses; those leave the watch
    // running. An error without a readable address counts as the page's own. A failed redirect
    // target differs from m_sUrl, so it is left to the timeout.
    if (url.empty() || _wcsicmp(url.c_str(), m_sUrl.c_str()) == 0)
        ReportUnavailable();
}

void CWebBrowserUI::DoEvent(TEventUI& event)
{
    if (event.Type == UIEVENT_TIMER && event.wParam == kLoadTimer) {
        ReportUnavailable();
        return;
    }
    if (event.Type == UIEVENT_TIMER && event.wParam == kStartTimer) {
        // Timers repeat until killed, and this one is needed once.
        m_pManager->KillTimer(this, kStartTimer);
        m_startPending = false;
        if (!m_host && !m_bStartTried)
            Start();
        return;
    }
    CControlUI::DoEvent(event);
}

void CWebBrowserUI::Refresh()
{
    if (IsBrowserActive())
        m_host->Browser()->Refresh();
}

void CWebBrowserUI::Place(RECT rc, bool bNeedInvalidate)
{
    CControlUI::Place(rc, bNeedInvalidate);
    // Layout may be the first call that finds a window, so it is also a chance to start. DoInit
    // may start the browser or only set its timer, hence the second test of m_host.
    if (!m_host)
        DoInit();
    if (m_host)
        m_host->Move(m_pManager->DeviceRect(m_rcItem), IsVisible());
}

void CWebBrowserUI::SetVisible(bool bVisible)
{
    CControlUI::SetVisible(bVisible);
    // The browser is a native window that the kit's painting cannot hide, so each change must
    // reach it. IsVisible is asked after the base call because bVisible may not be the only thing
    // that decides.
    if (m_host)
        m_host->Move(m_pManager->DeviceRect(m_rcItem), IsVisible());
}

void CWebBrowserUI::SetInternVisible(bool bVisible)
{
    CControlUI::SetInternVisible(bVisible);
    if (m_host)
        m_host->Move(m_pManager->DeviceRect(m_rcItem), IsVisible());
}

void CWebBrowserUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // The timeout is in milliseconds and counts from the next navigation; text that is not a
    // number gives 0, no limit.
    if (pstrName && pstrValue && std::wcscmp(pstrName, L"homepage") == 0)
        m_sHomePage = pstrValue;
    else if (pstrName && pstrValue && std::wcscmp(pstrName, L"loadtimeout") == 0)
        m_loadTimeoutMs = static_cast<UINT>(std::wcstoul(pstrValue, nullptr, 10));
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

long CWebBrowserUI::AccessibleRole() const
{
    return ROLE_SYSTEM_CLIENT;
}
