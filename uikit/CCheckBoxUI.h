#pragma once

#include "COptionUI.h"

// An option without a group, read and set as checked or not.
class CCheckBoxUI : public COptionUI {
  public:
    CCheckBoxUI() = default;
    CCheckBoxUI(const CCheckBoxUI& other) = default;
    CControlUI* Clone() const override { return new CCheckBoxUI(*this); }
    LPCTSTR GetClass() const override { return L"CheckBoxUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

    bool GetCheck() const { return IsSelected(); }
    void SetCheck(bool bCheck, bool bTriggerEvent = true) { Selected(bCheck, bTriggerEvent); }
};
