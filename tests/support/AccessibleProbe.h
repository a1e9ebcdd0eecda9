#pragma once

// A client of a skinned window's accessibility tree (Microsoft Active Accessibility), as a
// screen reader uses it: controls are found by their layout name (the kit reports it as the
// help text), read (text, role, state, place on the screen) and used through their default
// action. Works from the window's own thread and from another process alike.

#include <windows.h>

#include <string>
#include <vector>

struct IAccessible;

struct ProbedControl {
    long child = 0;
    std::wstring name;       // the text a screen reader speaks
    std::wstring layoutName; // the control's name in the layout
    std::wstring value;
    long role = 0;
    long state = 0;
    RECT bounds = {0, 0, 0, 0}; // screen coordinates

    bool Visible() const;
    bool Enabled() const;
};

class AccessibleProbe {
  public:
    explicit AccessibleProbe(HWND window);
    ~AccessibleProbe();
    AccessibleProbe(const AccessibleProbe&) = delete;
    AccessibleProbe& operator=(const AccessibleProbe&) = delete;

    bool IsConnected() const { return m_accessible != nullptr; }
    std::vector<ProbedControl> Controls();
    // The first control with that layout name; false when there is none.
    bool Find(const std::wstring& layoutName, ProbedControl& control);
    // Runs the control's default action (a button's click); the window does it after the
    // message it is handling, so the caller's message loop must run for it to happen.
    bool Click(const std::wstring& layoutName);

  private:
    bool Read(long child, ProbedControl& control);

    IAccessible* m_accessible = nullptr;
    bool m_uninitialiseCom = false;
};
