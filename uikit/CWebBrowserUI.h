#pragma once

// Hosts the system's web browser object in the control's rectangle. Where the system has none
// (or it cannot start, as under Wine without its browser engine), the control stays blank:
// navigation requests are kept and nothing is shown, without any prompt.

#include "CControlUI.h"

#include <memory>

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

    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void DoInit() override;
    void Place(RECT rc, bool bNeedInvalidate = true) override;
    void SetVisible(bool bVisible = true) override;
    void SetInternVisible(bool bVisible = true) override;
    void OnNativeWindowGone() override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    long AccessibleRole() const override;
    CDuiString AccessibleValue() const override { return m_sUrl; }

private:
    class Host;
    void Stop();

    CDuiString m_sUrl;
    CDuiString m_sHomePage;
    Host* m_host = nullptr; // COM-counted; released in Stop
    bool m_bStartTried = false; // creating the browser object is slow: once per window
};
