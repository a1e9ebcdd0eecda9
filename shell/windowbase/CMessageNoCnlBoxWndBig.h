#pragma once

#include "CMessageBoxWndBig.h"

// The large message box with the yes button alone, in the middle.
class CMessageNoCnlBoxWndBig : public CMessageBoxWndBig {
  public:
    void AdjustButtons() override;
};
