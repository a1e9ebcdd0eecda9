#pragma once

// Windows for the kit's tests: a skinned window whose layout is given as text, message pumping
// with a deadline, and a recorder of notifications.

#include "UIlib.h"
#include "WindowDriver.h" // PumpUntil, PumpPending, ClickAt

#include <functional>
#include <string>
#include <vector>

// Records every notification it sees, with the state a test asks for at that moment.
class NotifyRecorder : public INotifyUI {
  public:
    std::function<void(TNotifyUI&)> onNotify;
    std::vector<std::wstring> types;
    std::vector<std::wstring> senders;
    void Notify(TNotifyUI& msg) override;
};

class TestWindow : public WindowImplBase {
  public:
    // `layout` is layout text (starting with '<') or a resource name.
    explicit TestWindow(std::wstring layout) : m_layout(std::move(layout)) {}

    std::function<void(TestWindow&)> onInit;
    std::function<void(TestWindow&, TNotifyUI&)> onNotify;
    std::function<bool(TestWindow&, UINT, WPARAM, LPARAM)> onMessage; // true: handled
    std::function<void(HWND)> onFinal;
    std::vector<std::wstring> notifications;
    std::vector<UINT> messagesSeen; // WM_DESTROY and WM_NCDESTROY, in order

    // Creates the window (popup, at 100,100 unless the layout sizes it) and shows it.
    HWND CreateShown(HWND owner = nullptr, const wchar_t* title = L"kit test");
    CPaintManagerUI& Manager() { return m_PaintManager; }
    bool Skinned() const { return m_bSkinned; }
    template <typename T> T* Find(const wchar_t* name)
    {
        return static_cast<T*>(m_PaintManager.FindControl(name));
    }

  protected:
    LPCTSTR GetWindowClassName() const override { return L"OrvaneKitTest"; }
    CDuiString GetSkinFile() override { return m_layout; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

  private:
    std::wstring m_layout;
};

// Client-coordinate centre of a control.
POINT CenterOf(CControlUI* control);
