#pragma once

// Driving kit windows from a test on their own thread: message pumping with a deadline, finding
// the windows of a class, running a script from inside the modal loop of a window as soon as it
// shows, clicks by window message or by the real mouse, and the COM apartment that reading a
// window's accessibility tree (UiProbe) needs.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Pumps this thread's messages (through the kit's keyboard filter) until `done` answers true or
// `timeoutMs` passes; true when done.
bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs = 5000);
// Pumps what is queued now.
void PumpPending();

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
// Whether `upper` lies above `lower` in the z-order of top-level windows.
bool IsAbove(HWND upper, HWND lower);

// This thread in a single-threaded COM apartment for the object's lifetime.
class ComApartment {
  public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool m_initialised;
};
