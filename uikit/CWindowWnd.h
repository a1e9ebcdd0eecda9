#pragma once

// A window object: registers its class, creates the window, and routes its messages to
// HandleMessage until the window is gone; OnFinalMessage runs after the window's last message
// (WM_NCDESTROY), when the window no longer exists, so that objects can delete themselves there.

#include "UIDefine.h"

class CWindowWnd {
  public:
    CWindowWnd() = default;
    // An object deleted while its window still exists destroys the window first, without
    // OnFinalMessage.
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    bool RegisterWindowClass();
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle,
                int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
                int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);

    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Runs a nested message loop until this window is destroyed: the owner (if any) is disabled
    // meanwhile and enabled again before the window goes, every other window keeps working.
    // Returns the code given to Close (IDCANCEL when the window was closed otherwise). A WM_QUIT
    // met inside ends the loop early and is posted again for the outer loop.
    UINT ShowModal();
    // Asks the window to close (WM_CLOSE, posted).
    void Close(UINT nRet = IDOK);
    // Centres on the owner when it is visible, else on the work area of the window's monitor.
    void CenterWindow();
    void SetIcon(UINT nRes);

    // Named as their Win32 counterparts are spelled once windows.h has mapped them.
    LRESULT SendMessageW(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessageW(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

  protected:
    virtual LPCTSTR GetWindowClassName() const = 0;
    virtual UINT GetClassStyle() const { return 0; }
    // The window procedure of this object; the default handling is DefWindowProc.
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd) {}
    // Destroys a window that still exists without routing its last messages to this object (for
    // destructors: derived parts may already be gone). OnFinalMessage does not run.
    void DetachAndDestroy();

    HWND m_hWnd = nullptr;

  private:
    struct ModalState;
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam);

    ModalState* m_modal = nullptr;
    UINT m_closeCode = IDCANCEL;
};
