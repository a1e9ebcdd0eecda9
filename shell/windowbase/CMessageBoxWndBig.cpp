/*
 * Selects the large layout; CMessageWnd fills it and handles clicks.
 */
#include "CMessageBoxWndBig.h"

CDuiString CMessageBoxWndBig::GetSkinFile()
{
    return L"MessageWndBig.xml";
}
