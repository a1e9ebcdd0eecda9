#pragma once

// Hosts the system's web browser object in the control's rectangle. Where the system has none
// (or it cannot start, as under Wine without its browser engine), the control stays blank:
// navigation requests are kept and nothing is shown, without any prompt.
//
// Whenever an address asked for cannot be shown (no browser object, a navigation error, or no
// document within the load time-out) the control sends its window the notification
// DUI_MSGTYPE_PAGEUNAVAILABLE, once per address, so that the window can show something else.
// "about:" addresses are not watched.

#include "CControlUI.h"

#include <memory>
#include <string>

class CWebBrowserUI;

#define DUI_MSGTYPE_PAGEUNAVAILABLE L"pageunavailable"

// Hears what the browser object reports; every event does nothing unless overridden.
class CWebBrowserEventHandler {
  public:
    virtual ~CWebBrowserEventHandler() = default;
    // Before the browser opens `url`; setting `cancel` stops it.
    virtual void BeforeNavigate2(CWebBrowserUI* browser, const std::wstring& url, bool& cancel) {}
    virtual void NavigateComplete2(CWebBrowserUI* browser, const std::wstring& url) {}
    virtual void DocumentComplete(CWebBrowserUI* browser, const std::wstring& url) {}
    // `status` is the HTTP status or error code; setting `cancel` suppresses the error page.
    virtual void NavigateError(CWebBrowserUI* browser, const std::wstring& url, long status,
                               bool& cancel)
    {
    }
    // A page asks for a new window; setting `cancel` refuses it.
    virtual void NewWindow3(CWebBrowserUI* browser, const std::wstring& url, bool& cancel) {}
};

class CWebBrowserUI : public CControlUI {
  public:
    CWebBrowserUI();
    CWebBrowserUI(const CWebBrowserUI& other);
    ~CWebBrowserUI() override;
    CControlUI* Clone() const override { return new CWebBrowserUI(*this); }
    LPCTSTR GetClass() const override { return L"WebBrowserUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

    // Opens the address now, or as soon as the browser object exists.
    void NavigateUrl(LPCTSTR lpszUrl);
    void Refresh();
    // The last address asked for.
    const CDuiString& GetUrl() const { return m_sUrl; }
    // True while a browser object is hosted.
    bool IsBrowserActive() const;
    // Not owned; must outlive the control or be replaced by null first.
    void SetWebBrowserEventHandler(CWebBrowserEventHandler* pEventHandler)
    {
        m_pEventHandler = pEventHandler;
    }
    CWebBrowserEventHandler* GetWebBrowserEventHandler() const { return m_pEventHandler; }

    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void DoInit() override;
    void Place(RECT rc, bool bNeedInvalidate = true) override;
    void SetVisible(bool bVisible = true) override;
    void SetInternVisible(bool bVisible = true) override;
    void OnNativeWindowGone() override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    long AccessibleRole() const override;
    CDuiString AccessibleValue() const override { return m_sUrl; }
    void DoEvent(TEventUI& event) override;

    // How long a page may take to arrive (attribute "loadtimeout", milliseconds; 0: no limit).
    void SetLoadTimeout(UINT milliseconds) { m_loadTimeoutMs = milliseconds; }

  private:
    class Host;
    class Events;
    void Stop();
    // Creates the browser object and shows the current address in it.
    void Start();
    // Starts watching the current address, or reports it at once when nothing can show it.
    void WatchLoad();
    void ReportUnavailable();
    void PageArrived(const std::wstring& url);
    void PageFailed(const std::wstring& url);

    CDuiString m_sUrl;
    CDuiString m_sHomePage;
    Host* m_host = nullptr;      // COM-counted; released in Stop
    bool m_bStartTried = false;  // creating the browser object is slow: once per window
    bool m_startPending = false; // waiting for its window to be shown first
    CWebBrowserEventHandler* m_pEventHandler = nullptr;
    Events* m_events = nullptr; // COM-counted; detached and released in Stop
    UINT m_loadTimeoutMs = 15000;
    bool m_watching = false; // the current address has neither arrived nor failed yet
};
