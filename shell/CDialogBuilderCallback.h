#pragma once

// Creates the companion's own layout classes when a layout names them: "CustomVerticalLayout"
// (CCustomVerticalLayoutUI). Any other unknown class is refused, and the kit skips it.

#include "UIDefine.h"

class CDialogBuilderCallback : public IDialogBuilderCallback {
  public:
    virtual ~CDialogBuilderCallback() = default;
    CControlUI* CreateControl(LPCTSTR pstrClass) override;
};
