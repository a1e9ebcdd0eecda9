#pragma once

// Types shared by every part of the kit: strings, notifications, events and the small interfaces
// that windows implement.

#include <windows.h>

#include <string>

class CControlUI;
class CPaintManagerUI;

// Text of the kit: a std::wstring with the few accessors window code is used to.
class CDuiString : public std::wstring {
  public:
    using std::wstring::wstring;
    CDuiString() = default;
    CDuiString(const std::wstring& text) : std::wstring(text) {}
    CDuiString(std::wstring&& text) : std::wstring(std::move(text)) {}

    const wchar_t* GetData() const { return c_str(); }
    int GetLength() const { return static_cast<int>(size()); }
    bool IsEmpty() const { return empty(); }
    void Empty() { clear(); }
};

// A notification from a control to the window's notifiers ("click", "selectchanged", ...).
struct TNotifyUI {
    CDuiString sType;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
  public:
    virtual void Notify(TNotifyUI& msg) = 0;

  protected:
    ~INotifyUI() = default;
};

// Sees window messages before the kit handles them; sets bHandled to stop further handling.
class IMessageFilterUI {
  public:
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;

  protected:
    ~IMessageFilterUI() = default;
};

// Answers a layout class name the kit does not know with a new control, or null to skip the
// element.
class IDialogBuilderCallback {
  public:
    virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;

  protected:
    ~IDialogBuilderCallback() = default;
};

// Where a window's layout files and images come from.
enum UILIB_RESOURCETYPE {
    UILIB_FILE = 1, // files below the resource path
    UILIB_ZIP = 2,  // entries of the zip archive in the resource path
};

// Input and state changes delivered to one control.
enum UiEventType {
    UIEVENT_MOUSEMOVE = 1,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_MOUSEHOVER,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_DBLCLICK,
    UIEVENT_SCROLLWHEEL,
    UIEVENT_KEYDOWN,
    UIEVENT_CHAR,
    UIEVENT_SETFOCUS,
    UIEVENT_KILLFOCUS,
    UIEVENT_TIMER,
    UIEVENT_SETCURSOR,
};

struct TEventUI {
    int Type = 0;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {0, 0};
    TCHAR chKey = 0;
    WORD wKeyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Visual state bits of buttons and options.
enum UiState : UINT {
    UISTATE_FOCUSED = 0x01,
    UISTATE_SELECTED = 0x02,
    UISTATE_DISABLED = 0x04,
    UISTATE_HOT = 0x08,
    UISTATE_PUSHED = 0x10,
    UISTATE_CAPTURED = 0x40,
};

// Notification types the kit sends.
#define DUI_MSGTYPE_CLICK L"click"
#define DUI_MSGTYPE_ITEMCLICK L"itemclick"
#define DUI_MSGTYPE_ITEMSELECT L"itemselect"
#define DUI_MSGTYPE_SELECTCHANGED L"selectchanged"
#define DUI_MSGTYPE_WINDOWINIT L"windowinit"
#define DUI_MSGTYPE_SETFOCUS L"setfocus"
#define DUI_MSGTYPE_KILLFOCUS L"killfocus"
#define DUI_MSGTYPE_TEXTCHANGED L"textchanged"
#define DUI_MSGTYPE_TIMER L"timer"
