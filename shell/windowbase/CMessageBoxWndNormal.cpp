/*
 * Selects the normal layout; CMessageWnd fills it and handles clicks.
 */
#include "CMessageBoxWndNormal.h"

CDuiString CMessageBoxWndNormal::GetSkinFile()
{
    return L"MessageWndNormal.xml";
}
