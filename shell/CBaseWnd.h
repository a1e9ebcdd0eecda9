#pragma once

// Base of the companion's skinned secondary windows (message boxes, About, ping window,
// screenshot manager, event overlay and detail window): all of them register the window class
// "MessageWnd" and load their layout from the skin archive "OrvaneUI.ui" in the folder "skin"
// beside the program. Each derived window names its layout file and adds its behaviour.

#include "WindowImplBase.h"

class CBaseWnd : public WindowImplBase {
  protected:
    LPCTSTR GetWindowClassName() const override { return L"MessageWnd"; }
    CDuiString GetSkinFolder() override { return L"skin"; }
    UILIB_RESOURCETYPE GetResourceType() const override { return UILIB_ZIP; }
    CDuiString GetZIPFileName() const override { return L"OrvaneUI.ui"; }
};
