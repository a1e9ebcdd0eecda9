#pragma once

#include "CLabelUI.h"

// Text that wraps over several lines, starting at the top.
class CTextUI : public CLabelUI {
  public:
    CTextUI();
    CTextUI(const CTextUI& other) = default;
    CControlUI* Clone() const override { return new CTextUI(*this); }
    LPCTSTR GetClass() const override { return L"TextUI"; }
    void* GetInterface(LPCTSTR pstrName) override;
};
