/*
 * Answers interface lookups for "CheckBox" and passes others to COptionUI.
 */
#include "CCheckBoxUI.h"

#include <cwchar>

void* CCheckBoxUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"CheckBox") == 0)
        return this;
    return COptionUI::GetInterface(pstrName);
}
