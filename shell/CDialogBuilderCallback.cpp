/*
 * Maps one layout class name to a new control and answers null for others.
 */
#include "CDialogBuilderCallback.h"

#include "CCustomVerticalLayoutUI.h"

#include <cwchar>

CControlUI* CDialogBuilderCallback::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass && std::wcscmp(pstrClass, L"CustomVerticalLayout") == 0)
        return new CCustomVerticalLayoutUI;
    return nullptr;
}
