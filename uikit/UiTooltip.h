#pragma once

// The tooltip of one window: a tracking tooltip window created on first use and shown next to the
// cursor.

#include <windows.h>

#include <string>

class UiTooltip {
  public:
    UiTooltip() = default;
    ~UiTooltip() { Destroy(); }
    UiTooltip(const UiTooltip&) = delete;
    UiTooltip& operator=(const UiTooltip&) = delete;

    // Shows the text below and right of the cursor; false when the tooltip window cannot be made.
    bool Show(HWND owner, const std::wstring& text);
    void Hide(HWND owner);
    // Destroys the tooltip window (if the system has not already, with its owner).
    void Destroy();

  private:
    HWND m_tooltip = nullptr;
};
