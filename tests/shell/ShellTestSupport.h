#pragma once

// Helpers for the tests of the skinned windows: the skin archive of the build and a window that
// is built like the main window, to anchor menus on and to host layouts.

#include "UIlib.h"
#include "WindowDriver.h"

#include <functional>
#include <string>
#include <vector>

// Layouts and pictures from the build's "skin\OrvaneUI.ui", as the program sets them at start.
void UseBuildSkin();

// A window built from layout text the way the main window builds its own (a plain kit window
// with its paint manager and the program's builder callback), recording the notifications it
// gets.
class PlainWindow : public CWindowWnd, public INotifyUI {
  public:
    explicit PlainWindow(std::wstring layout) : m_layout(std::move(layout)) {}

    // Created shown, 320 by 240 pixels at (x, y).
    HWND CreateAt(int x, int y);
    CPaintManagerUI& Manager() { return m_manager; }

    struct Notification {
        std::wstring type;
        std::wstring sender;
    };
    std::vector<Notification> notifications;
    // Sees every message before the window handles it.
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;

    void Notify(TNotifyUI& msg) override;

  protected:
    LPCTSTR GetWindowClassName() const override { return L"OrvaneShellTest"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  private:
    std::wstring m_layout;
    CPaintManagerUI m_manager;
};
