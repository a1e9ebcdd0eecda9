/*
 * Answers to the layout's interface name and leaves others to the container.
 */
#include "CVerticalLayoutUI.h"

#include <cwchar>

void* CVerticalLayoutUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"VerticalLayout") == 0)
        return this;
    return CContainerUI::GetInterface(pstrName);
}
