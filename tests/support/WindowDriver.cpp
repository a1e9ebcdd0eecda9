/*
 * Drives windows from the thread that owns them. PumpUntil is the loop for tests that pump
 * themselves; WhenShown instead relies on a timer, whose messages a modal loop dispatches as well,
 * so its script runs while the test is blocked inside that loop. ThreadWindows supplies the
 * windows that the timer looks for. The click helpers either send messages straight to a window or
 * feed the system's input queue.
 */
#include "WindowDriver.h"

#include "CPaintManagerUI.h"

#include <objbase.h>

bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message the kit's filter consumed must not be dispatched a second time.
            if (!CPaintManagerUI::TranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (done())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpPending()
{
    // The condition holds at its first test, so the queue is emptied once without waiting.
    PumpUntil([] { return true; }, 0);
}

std::vector<HWND> ThreadWindows(const wchar_t* className)
{
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[128] = {};
            GetClassNameW(window, name, 128);
            if (IsWindowVisible(window) && std::wstring(name) == s->className)
                s->found.push_back(window);
            // TRUE continues the enumeration, so all matches are collected.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

WhenShown::WhenShown(const wchar_t* className, std::function<void(HWND)> script, unsigned timeoutMs)
    : m_className(className), m_script(std::move(script)), m_deadline(GetTickCount() + timeoutMs)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvaneWhenShown";
    // Fails from the second driver on, when the class already exists; the window is then created
    // from the existing class.
    RegisterClassW(&wc);
    // A message-only window is not enumerated with top-level windows, so the search can't find it.
    m_timerWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
    // Set before the timer starts, so that a tick finds its object.
    SetWindowLongPtrW(m_timerWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(m_timerWindow, 1, 20, nullptr);
}

WhenShown::~WhenShown()
{
    // Destroying the window ends its timer too, so no later tick reaches the destroyed object.
    if (m_timerWindow)
        DestroyWindow(m_timerWindow);
}

LRESULT CALLBACK WhenShown::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_TIMER) {
        if (auto* self = reinterpret_cast<WhenShown*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA)))
            self->Tick();
        return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void WhenShown::Tick()
{
    const std::vector<HWND> windows = ThreadWindows(m_className.c_str());
    if (!m_ran && !windows.empty()) {
        // Set before the call: the script may pump messages, and a nested tick would start it
        // again.
        m_ran = true;
        m_script(windows.front());
        return;
    }
    // The signed difference stays right across a wrap of the tick count. It turns positive only
    // after the deadline, and windows still open then are destroyed even if the script ran.
    if (static_cast<LONG>(GetTickCount() - m_deadline) > 0 && !windows.empty()) {
        m_timedOut = true;
        for (HWND window : windows)
            DestroyWindow(window);
    }
}

bool MouseClickAt(POINT screen)
{
    if (!SetCursorPos(screen.x, screen.y))
        return false;
    // Press and release go in one call, so no other input comes between them.
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(2, clicks, sizeof(INPUT)) == 2;
}

void ClickAt(HWND window, POINT client)
{
    // Sent rather than posted: each message is fully handled before the next, and ClickAt returns
    // after the release is processed.
    const LPARAM at = MAKELPARAM(client.x, client.y);
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
}

POINT ClientCentre(HWND window, const RECT& screen)
{
    POINT centre = {(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
    ScreenToClient(window, &centre);
    return centre;
}

bool IsAbove(HWND upper, HWND lower)
{
    // GW_HWNDPREV steps upward, so the walk starts at the lower window and meets the upper one
    // only if it lies above.
    for (HWND window = GetWindow(lower, GW_HWNDPREV); window;
         window = GetWindow(window, GW_HWNDPREV))
        if (window == upper)
            return true;
    return false;
}

ComApartment::ComApartment()
    : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ComApartment::~ComApartment()
{
    if (m_initialised) // S_FALSE too: every success is undone once
        CoUninitialize();
}
