#pragma once

// The messages the main window answers. Windows and workers that post to it include this header
// and link the window base, never the main window's own sources.

#include <windows.h>

enum MainWindowMessage : UINT {
    kTrayIconMessage = 0x401, // lParam: the mouse message
    kStartGameMessage = 0x402,
    kOpenProductSiteMessage = 0x403,
    kOpenFeedbackMessage = 0x404,
    kSyncFailedMessage = 0x405,
    kOpenGameSiteMessage = 0x407,
    kOpenForumMessage = 0x409,
    kChooseGamePathMessage = 0x40A,
    kOpenAboutMessage = 0x40B,
    kOpenScreenshotsMessage = 0x40C,
    kOpenPingMessage = 0x40E,
    kOpenPortalHomeMessage = 0x40F,
};

// WM_APP + 1: the custom vertical layout is about to scroll (wParam: the new vertical position,
// lParam 0). Sent to whichever window hosts the layout.
constexpr UINT kLayoutScrolledMessage = 0x8001;

// A game started (or found running) by the launcher has ended.
constexpr UINT kGameEndedMessage = 0xA553;
