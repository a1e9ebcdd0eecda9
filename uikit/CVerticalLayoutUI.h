#pragma once

#include "CContainerUI.h"

// Stacks its children from top to bottom; children without a height share what is left.
class CVerticalLayoutUI : public CContainerUI {
  public:
    CVerticalLayoutUI() = default;
    CVerticalLayoutUI(const CVerticalLayoutUI& other) = default;
    CControlUI* Clone() const override { return new CVerticalLayoutUI(*this); }
    LPCTSTR GetClass() const override { return L"VerticalLayoutUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

  protected:
    bool Stacks(BoxDirection& direction) const override
    {
        direction = BoxDirection::Vertical;
        return true;
    }
};
