#pragma once

// A label that can be clicked: images and text colours for normal, hot, pushed, focused and
// disabled, a foreground image on top, and "click" when released over it (or Space/Enter).

#include "CLabelUI.h"

class CButtonUI : public CLabelUI {
  public:
    CButtonUI();
    CButtonUI(const CButtonUI& other);
    CControlUI* Clone() const override { return new CButtonUI(*this); }
    LPCTSTR GetClass() const override { return L"ButtonUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

    // Sends "click" to the window's notifiers; false when the button is hidden or disabled.
    bool Activate() override;
    void SetEnabled(bool bEnable = true) override;

    const CDuiString& GetNormalImage() const { return m_sNormalImage; }
    void SetNormalImage(LPCTSTR pStrImage);
    const CDuiString& GetHotImage() const { return m_sHotImage; }
    void SetHotImage(LPCTSTR pStrImage);
    const CDuiString& GetPushedImage() const { return m_sPushedImage; }
    void SetPushedImage(LPCTSTR pStrImage);
    const CDuiString& GetFocusedImage() const { return m_sFocusedImage; }
    void SetFocusedImage(LPCTSTR pStrImage);
    const CDuiString& GetDisabledImage() const { return m_sDisabledImage; }
    void SetDisabledImage(LPCTSTR pStrImage);
    const CDuiString& GetForeImage() const { return m_sForeImage; }
    void SetForeImage(LPCTSTR pStrImage);
    void SetHotTextColor(DWORD argb);
    void SetPushedTextColor(DWORD argb);
    void SetHotBkColor(DWORD argb);
    void SetPushedBkColor(DWORD argb);

    UINT GetButtonState() const { return m_uButtonState; }

    void DoEvent(TEventUI& event) override;
    void PaintBkColor(UiCanvas& canvas) override;
    void PaintStatusImage(UiCanvas& canvas) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    long AccessibleRole() const override;
    long AccessibleState() const override;
    CDuiString AccessibleDefaultAction() const override;

  protected:
    DWORD CurrentTextColor() const override;

    UINT m_uButtonState = 0;
    CDuiString m_sNormalImage;
    CDuiString m_sHotImage;
    CDuiString m_sPushedImage;
    CDuiString m_sFocusedImage;
    CDuiString m_sDisabledImage;
    CDuiString m_sForeImage;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwPushedBkColor = 0;
};
