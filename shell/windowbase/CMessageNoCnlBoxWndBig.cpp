/*
 * Reuses the large layout; InitWindow reaches this override after filling it.
 */
#include "CMessageNoCnlBoxWndBig.h"

void CMessageNoCnlBoxWndBig::AdjustButtons()
{
    KeepYesButtonAlone();
}
