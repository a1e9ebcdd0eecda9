#pragma once

// A button that stays selected: alone it toggles, in a group selecting one deselects the others.
// A click first sends "click" to every handler and only then changes the selection, so handlers
// read the state from before the click; the change itself sends "selectchanged".

#include "CButtonUI.h"

class COptionUI : public CButtonUI {
  public:
    COptionUI() = default;
    COptionUI(const COptionUI& other) = default;
    ~COptionUI() override;
    CControlUI* Clone() const override { return new COptionUI(*this); }
    LPCTSTR GetClass() const override { return L"OptionUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

    const CDuiString& GetGroup() const { return m_sGroupName; }
    void SetGroup(LPCTSTR pStrGroupName);
    bool IsSelected() const { return m_bSelected; }
    virtual void Selected(bool bSelected, bool bTriggerEvent = true);
    void SetSelectedImage(LPCTSTR pStrImage);
    void SetSelectedHotImage(LPCTSTR pStrImage);
    void SetSelectedTextColor(DWORD argb);
    void SetSelectedBkColor(DWORD argb);

    bool Activate() override;
    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void PaintBkColor(UiCanvas& canvas) override;
    void PaintStatusImage(UiCanvas& canvas) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    long AccessibleRole() const override;
    long AccessibleState() const override;
    CDuiString AccessibleDefaultAction() const override;

  protected:
    DWORD CurrentTextColor() const override;

    bool m_bSelected = false;
    CDuiString m_sGroupName;
    CDuiString m_sSelectedImage;
    CDuiString m_sSelectedHotImage;
    DWORD m_dwSelectedTextColor = 0;
    DWORD m_dwSelectedBkColor = 0;
};
