#pragma once

#include "DuiBase.h"

// A drop-down list of the main window (ids 12 to 15).
class DuiCombobox : public DuiBase {
  public:
    DuiCombobox() : DuiBase(KindCombobox) {}
};
