#pragma once

// Base of the companion's skinned secondary windows (message boxes, About, ping window,
// screenshot manager, event overlay and detail window): all of them register the window class
// "MessageWnd" and load their layout from the skin archive "OrvaneUI.ui" in the folder "skin"
// beside the program. Each derived window names its layout file and adds its behaviour.

#include "WindowImplBase.h"

// How the companion creates its skinned dialogs: a popup with caption, system menu and border (the
// skin removes the caption), clipping siblings and children, visible; owned ones are tool windows
// with a dialog frame.
constexpr DWORD kSkinnedDialogStyle = 0x96C80000;
constexpr DWORD kOwnedDialogExStyle = 0x81;

class CBaseWnd : public WindowImplBase {
  protected:
    LPCTSTR GetWindowClassName() const override { return L"MessageWnd"; }
    CDuiString GetSkinFolder() override { return L"skin"; }
    UILIB_RESOURCETYPE GetResourceType() const override { return UILIB_ZIP; }
    CDuiString GetZIPFileName() const override { return L"OrvaneUI.ui"; }
};
