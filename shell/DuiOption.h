#pragma once

#include "DuiBase.h"

// An option of the main window; no id chooses this kind yet.
class DuiOption : public DuiBase {
  public:
    DuiOption() : DuiBase(KindOption) {}

  protected:
    explicit DuiOption(Kind kind) : DuiBase(kind) {}
};
