#pragma once

// An item of a list or popup menu: a line of text that lights up under the mouse. A click sends
// "itemclick", then selects the item (deselecting its sibling items), which sends "itemselect".

#include "CLabelUI.h"

class CListItemUI : public CLabelUI {
  public:
    CListItemUI();
    CListItemUI(const CListItemUI& other) = default;
    CControlUI* Clone() const override { return new CListItemUI(*this); }
    LPCTSTR GetClass() const override { return L"ListItemUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

    bool IsSelected() const { return m_bSelected; }
    void Select(bool bSelect = true, bool bTriggerEvent = true);

    bool Activate() override;
    void DoEvent(TEventUI& event) override;
    void PaintBkColor(UiCanvas& canvas) override;
    void PaintStatusImage(UiCanvas& canvas) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    long AccessibleRole() const override;
    long AccessibleState() const override;
    CDuiString AccessibleDefaultAction() const override;

  private:
    bool m_bSelected = false;
    bool m_bHot = false;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwSelectedBkColor = 0;
    CDuiString m_sHotImage;
    CDuiString m_sSelectedImage;
};
