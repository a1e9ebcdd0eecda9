/*
 * Reuses the normal layout; InitWindow reaches this override after filling it.
 */
#include "CMessageNoCnlBoxWndNormal.h"

void CMessageNoCnlBoxWndNormal::AdjustButtons()
{
    KeepYesButtonAlone();
}
