#pragma once

// Reads and drives the skinned windows of another process (or this one) through Microsoft Active
// Accessibility, as a screen reader would: the kit exposes every control of a window as a child
// element with its layout name (accHelp), text (accName), value, role, state, bounds and default
// action. The calling thread must have initialised COM.

#include <windows.h>

#include <string>
#include <vector>

struct UiControlInfo {
    long id = 0;              // child id inside the window's client object
    std::wstring name;        // layout name
    std::wstring text;        // accessible name: the text, else tooltip, else layout name
    std::wstring value;       // an edit's text (never a password's), a scroll bar's position
    std::wstring description; // tooltip
    std::wstring defaultAction;
    long role = 0;
    long state = 0;
    RECT bounds = {0, 0, 0, 0}; // screen coordinates

    bool Visible() const;
    bool Enabled() const;
    bool Checked() const;
};

class UiProbe {
  public:
    // The first visible top-level window whose title is `title` (and class `className` when not
    // empty), waiting up to `timeoutMs`; null when none appears.
    static HWND FindTopWindow(const std::wstring& title, const std::wstring& className = L"",
                              unsigned timeoutMs = 10000);

    explicit UiProbe(HWND window);
    ~UiProbe();
    UiProbe(const UiProbe&) = delete;
    UiProbe& operator=(const UiProbe&) = delete;

    bool IsConnected() const { return m_accessible != nullptr; }
    HWND Window() const { return m_window; }

    std::vector<UiControlInfo> Controls();
    // The first control with that layout name.
    bool Find(const std::wstring& name, UiControlInfo& info);
    // Runs the control's default action (a click for buttons, options, check boxes and items);
    // the window carries it out after the call returns.
    bool Click(const std::wstring& name);
    // Sets an edit's text as if typed.
    bool SetText(const std::wstring& name, const std::wstring& text);
    std::wstring Text(const std::wstring& name);
    bool IsChecked(const std::wstring& name);
    bool IsVisible(const std::wstring& name);
    // Waits until the named control exists and is visible.
    bool WaitForVisible(const std::wstring& name, unsigned timeoutMs = 10000);

  private:
    bool Read(long id, UiControlInfo& info);

    HWND m_window;
    struct IAccessible* m_accessible = nullptr;
};
