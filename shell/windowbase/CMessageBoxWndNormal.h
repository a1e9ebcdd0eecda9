#pragma once

#include "CMessageWnd.h"

// The normal message box, with yes and cancel.
class CMessageBoxWndNormal : public CMessageWnd {
  protected:
    CDuiString GetSkinFile() override;
};
