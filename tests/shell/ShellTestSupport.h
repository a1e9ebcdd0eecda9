#pragma once

// Helpers for the tests of the skinned windows: message pumping with a deadline, the skin
// archive of the build, a driver for modal windows and a plain window to anchor menus on.

#include "UIlib.h"

#include <functional>
#include <string>
#include <vector>

// Pumps this thread's messages (through the kit's keyboard filter) until `done` answers true or
// `timeoutMs` passes; true when done.
bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs = 5000);
// Pumps what is queued now.
void PumpPending();

// Layouts and pictures from the build's "skin\OrvaneUI.ui", as the program sets them at start.
void UseBuildSkin();

// The visible top-level windows of `className` that belong to this thread.
std::vector<HWND> ThreadWindows(const wchar_t* className);

// Runs `script` once, as soon as a visible window of `className` belongs to this thread: from
// inside the modal loop that shows it, the way a person would meet the window. If the window is
// still there `timeoutMs` after the driver started, the driver destroys it, so that a failing
// test ends instead of waiting.
class WhenShown {
  public:
    WhenShown(const wchar_t* className, std::function<void(HWND)> script,
              unsigned timeoutMs = 15000);
    ~WhenShown();
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;

    bool Ran() const { return m_ran; }
    bool TimedOut() const { return m_timedOut; }

  private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void Tick();

    std::wstring m_className;
    std::function<void(HWND)> m_script;
    DWORD m_deadline;
    HWND m_timerWindow = nullptr;
    bool m_ran = false;
    bool m_timedOut = false;
};

// A left click of the real mouse at a screen point: the system decides which window gets it.
bool MouseClickAt(POINT screen);
// A left click at a point of a window (client coordinates), as the window receives it.
void ClickAt(HWND window, POINT client);
// The centre of a screen rectangle in a window's client coordinates.
POINT ClientCentre(HWND window, const RECT& screen);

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
