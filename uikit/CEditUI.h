#pragma once

// A text field: a native edit window placed over the control (so typing, selection, the caret
// and input methods are the system's), with an optional password mode. Typing sends
// "textchanged"; the field's focus changes send "setfocus" and "killfocus".

#include "CLabelUI.h"

#include <memory>

class CEditUI : public CLabelUI {
  public:
    CEditUI();
    CEditUI(const CEditUI& other);
    ~CEditUI() override;
    CControlUI* Clone() const override { return new CEditUI(*this); }
    LPCTSTR GetClass() const override { return L"EditUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

    void SetText(LPCTSTR pstrText) override;
    bool IsPasswordMode() const { return m_bPasswordMode; }
    void SetPasswordMode(bool bPasswordMode);
    int GetMaxChar() const { return m_iMaxChar; }
    void SetMaxChar(int uMax);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly);
    HWND GetNativeWindow() const { return m_hEdit; }

    void SetFocus() override;
    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void DoInit() override;
    void Place(RECT rc, bool bNeedInvalidate = true) override;
    void SetVisible(bool bVisible = true) override;
    void SetInternVisible(bool bVisible = true) override;
    void SetEnabled(bool bEnable = true) override;
    void PaintText(UiCanvas& canvas) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

    void OnNativeCommand(WORD code) override;
    HBRUSH OnNativeColor(HDC dc) override;
    void OnNativeWindowGone() override;

    CDuiString AccessibleName() const override;
    long AccessibleRole() const override;
    long AccessibleState() const override;
    CDuiString AccessibleValue() const override;
    CDuiString AccessibleDefaultAction() const override;
    bool Activate() override;

  private:
    void DestroyNative();
    void UpdateNative();

    HWND m_hEdit = nullptr;
    bool m_bPasswordMode = false;
    bool m_bReadOnly = false;
    int m_iMaxChar = 255;
    bool m_bSettingText = false;
    // The brush of the native field's background, made on first use.
    struct Background;
    std::unique_ptr<Background> m_background;
};
