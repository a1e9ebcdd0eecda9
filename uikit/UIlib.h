#pragma once

// The skinning kit: everything a window of the companion uses, in one include.

#include "CButtonUI.h"
#include "CCheckBoxUI.h"
#include "CContainerUI.h"
#include "CControlUI.h"
#include "CDialogBuilder.h"
#include "CEditUI.h"
#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"
#include "CListItemUI.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CScrollBarUI.h"
#include "CTextUI.h"
#include "CVerticalLayoutUI.h"
#include "CWebBrowserUI.h"
#include "CWindowWnd.h"
#include "UIDefine.h"
#include "WindowImplBase.h"
