/*
 * Answers the name "HorizontalLayout" and leaves other names to the container.
 */
#include "CHorizontalLayoutUI.h"

#include <cwchar>

void* CHorizontalLayoutUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"HorizontalLayout") == 0)
        return this;
    return CContainerUI::GetInterface(pstrName);
}
