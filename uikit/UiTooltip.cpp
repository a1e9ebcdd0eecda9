/*
 * Shows one tracking tooltip near the cursor, creating its window on the first Show and reusing it
 * with new text afterwards. Hide only deactivates it; Destroy ends it.
 */
#include "UiTooltip.h"

#include "UiResources.h"

#include <commctrl.h>

namespace {

// The window's one tool: the tooltip follows the cursor rather than a rectangle of the window.
TOOLINFOW Tool(HWND owner, const wchar_t* text)
{
    TOOLINFOW tool = {};
    // The shorter structure size is accepted by old and new common controls alike.
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.hwnd = owner;
    // Owner and id together name the tool, so later messages must carry the same pair.
    tool.uId = 1;
    tool.lpszText = const_cast<LPWSTR>(text);
    return tool;
}

} // namespace

bool UiTooltip::Show(HWND owner, const std::wstring& text)
{
    if (!m_tooltip) {
        INITCOMMONCONTROLSEX init = {sizeof init, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&init);
        m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                    WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                    UiResources::Instance(), nullptr);
        if (!m_tooltip)
            return false;
        TOOLINFOW tool = Tool(owner, L"");
        tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // Setting a width also lets the text break into several lines.
        SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    TOOLINFOW tool = Tool(owner, text.c_str());
    SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    POINT cursor;
    GetCursorPos(&cursor);
    // A cursor at (100, 100) puts the tooltip at (112, 120), clear of the pointer.
    SendMessageW(m_tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x + 12, cursor.y + 20));
    SendMessageW(m_tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    return true;
}

void UiTooltip::Hide(HWND owner)
{
    if (!m_tooltip)
        return;
    TOOLINFOW tool = Tool(owner, nullptr);
    SendMessageW(m_tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void UiTooltip::Destroy()
{
    // An owned window goes with its owner, so the handle may already be dead.
    if (m_tooltip && IsWindow(m_tooltip))
        DestroyWindow(m_tooltip);
    m_tooltip = nullptr;
}
