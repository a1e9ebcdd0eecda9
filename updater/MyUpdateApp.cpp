/*
 * Registers the common control classes first, because creating the dialog fails when its template
 * names an unregistered class.
 */
#include "MyUpdateApp.h"

#include "MyUpdateDlg.h"

#include <commctrl.h>

CMyUpdateApp::CMyUpdateApp(HINSTANCE instance) : m_instance(instance) {}

bool CMyUpdateApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    CMyUpdateDlg dialog(m_instance);
    dialog.DoModal();
    return false;
}
