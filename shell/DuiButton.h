#pragma once

#include "DuiBase.h"

// A button of the main window (and every id that names no other kind).
class DuiButton : public DuiBase {
  public:
    DuiButton() : DuiBase(KindButton) {}
};
