/*
 * Sets a label to wrap from the top left and answers to its own interface name.
 */
#include "CTextUI.h"

#include <cwchar>

CTextUI::CTextUI()
{
    m_uTextStyle = DT_LEFT | DT_TOP | DT_WORDBREAK;
}

void* CTextUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Text") == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}
