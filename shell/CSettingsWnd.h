#pragma once

// The companion's popup menu ("setting.xml" for the settings button, "notify.xml" for the tray
// icon): a borderless, shadowed, topmost window opened next to an anchor control. A click on an
// item reaches the anchor's window as a notification from the anchor whose type is the item's
// name, queued after the current message. The menu closes when it loses the focus, on Escape or
// when an item is chosen, and deletes itself.

#include "CPaintManagerUI.h"
#include "CWindowWnd.h"
#include "LifeToken.h"

#include <string>

class CSettingsWnd : public CWindowWnd, public INotifyUI {
  public:
    void Notify(TNotifyUI& msg) override;

  protected:
    LPCTSTR GetWindowClassName() const override { return L"SettingsWnd"; }
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW | CS_DROPSHADOW; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

  private:
    friend int ShowMenu(CControlUI* anchor, const wchar_t* layout, int x, int y, HWND* menuWindow);

    CSettingsWnd(CControlUI* anchor, std::wstring layout, int x, int y);
    ~CSettingsWnd() override;

    void ApplyRegion(int width, int height);

    CPaintManagerUI m_PaintManager;
    CControlUI* m_anchor;
    LifeToken m_anchorLife; // the anchor may go before the menu does
    int m_x;
    int m_y;
    std::wstring m_layout;
    Lifetime m_life;
};

// Opens the menu `layout` with its top-left corner at the screen point (x, y), owned by the
// anchor's window. Returns 1 when the menu is shown (and its window in `menuWindow`), 0 when the
// anchor or the layout is missing or the anchor has no window.
int ShowMenu(CControlUI* anchor, const wchar_t* layout, int x, int y, HWND* menuWindow = nullptr);
