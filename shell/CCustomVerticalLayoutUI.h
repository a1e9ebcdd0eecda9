#pragma once

// A vertical layout that tells its window before it scrolls (message kLayoutScrolledMessage,
// wParam = the new vertical position, lParam 0) and lays out its scroll bars itself: the
// vertical bar appears when the content outgrows the view and keeps its place while the
// content changes size.

#include "CVerticalLayoutUI.h"
#include "MainWindowMessages.h"

class CCustomVerticalLayoutUI : public CVerticalLayoutUI {
  public:
    CCustomVerticalLayoutUI() = default;
    CCustomVerticalLayoutUI(const CCustomVerticalLayoutUI& other) = default;
    CControlUI* Clone() const override { return new CCustomVerticalLayoutUI(*this); }
    LPCTSTR GetClass() const override { return L"CustomVerticalLayoutUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

    void SetScrollPos(SIZE szPos) override;

  protected:
    void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) override;
};
