#pragma once

// Microsoft Active Accessibility for a kit window: the window's client object lists every control
// of the tree as a simple child element (child id = position in the tree, root = 1) with its
// name, role, state, bounds, value and default action, so that screen readers and tests in
// another process can find and use the controls.
//   accName        the control's text, else its tooltip, else its layout name
//   accHelp        the layout name (stable: what tests look controls up by)
//   accDescription the tooltip
//   accValue       an edit's text (never a password), a scroll bar's position

#include <windows.h>

class CPaintManagerUI;
class UiAccessible;

UiAccessible* CreateUiAccessible(CPaintManagerUI* manager);
// Cuts the object off its window (later calls from clients fail cleanly) and drops our reference.
void ReleaseUiAccessible(UiAccessible* accessible);
// The answer to WM_GETOBJECT for OBJID_CLIENT; 0 when COM cannot hand the object out.
LRESULT AccessibleResult(UiAccessible* accessible, WPARAM wParam);
