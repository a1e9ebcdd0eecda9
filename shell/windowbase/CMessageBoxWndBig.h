#pragma once

#include "CMessageWnd.h"

// The large message box, with yes and cancel.
class CMessageBoxWndBig : public CMessageWnd {
  protected:
    CDuiString GetSkinFile() override;
};
