#pragma once

#include "DuiOption.h"

// A check box of the main window (ids 18 and above: the feature switches).
class DuiCheckbox : public DuiOption {
  public:
    DuiCheckbox() : DuiOption(KindCheckbox) {}
};
