#pragma once

#include "CContainerUI.h"

// Stacks its children from left to right; children without a width share what is left.
class CHorizontalLayoutUI : public CContainerUI {
  public:
    CHorizontalLayoutUI() = default;
    CHorizontalLayoutUI(const CHorizontalLayoutUI& other) = default;
    CControlUI* Clone() const override { return new CHorizontalLayoutUI(*this); }
    LPCTSTR GetClass() const override { return L"HorizontalLayoutUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

  protected:
    bool Stacks(BoxDirection& direction) const override
    {
        direction = BoxDirection::Horizontal;
        return true;
    }
};
