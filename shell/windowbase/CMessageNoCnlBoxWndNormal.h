#pragma once

#include "CMessageBoxWndNormal.h"

// The normal message box with the yes button alone, in the middle.
class CMessageNoCnlBoxWndNormal : public CMessageBoxWndNormal {
  public:
    void AdjustButtons() override;
};
