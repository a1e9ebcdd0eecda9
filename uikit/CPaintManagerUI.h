#pragma once

// The kit's state for one window: its control tree, input tracking (hot, pushed, focus), control
// timers and double-buffered painting. Fonts, pictures, the tooltip and the notifications have
// owners of their own, held here. The static part holds the process-wide resource settings and the
// message loop.

#include "DpiScale.h"
#include "LifeToken.h"
#include "NotificationQueue.h"
#include "UIDefine.h"
#include "UiImageCache.h"
#include "UiTooltip.h"
#include "WindowQueue.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct UiImage;
class UiAccessible;
class UiFontCache;

class CPaintManagerUI {
  public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // Process-wide resources.
    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetInstance();
    // The folder of the instance's module with a trailing backslash.
    static CDuiString GetInstancePath();
    static void SetResourcePath(LPCTSTR pStrPath);
    static CDuiString GetResourcePath();
    // Layout files and images are then entries of this archive in the resource path. The archive
    // is read once and kept in memory whatever `bCachedResourceZip` says.
    static void SetResourceZip(LPCTSTR pStrZip, bool bCachedResourceZip = false);
    static CDuiString GetResourceZip();
    // The bytes of a layout file or picture by name (or absolute path).
    static bool LoadResource(LPCTSTR pstrName, std::string& bytes);

    // Per-monitor aware, as the companion declares in its manifest: the kit scales its windows
    // itself instead of the system stretching them. For programs without that manifest entry;
    // call before the first window.
    static void DeclarePerMonitorDpiAwareness();

    // Runs until WM_QUIT; keyboard messages meet the kit's windows' filters first.
    static void MessageLoop();
    // True when a kit window consumed the message (it must then not be dispatched).
    static bool TranslateMessage(const LPMSG pMsg);

    // Per window.
    void Init(HWND hWnd);
    HWND GetPaintWindow() const { return m_hWnd; }
    // Takes ownership of the tree (replacing any earlier one) and queues "windowinit".
    bool AttachDialog(CControlUI* pControl);
    CControlUI* GetRoot() const { return m_pRoot; }

    bool AddNotifier(INotifyUI* pControl);
    bool RemoveNotifier(INotifyUI* pControl);
    bool AddMessageFilter(IMessageFilterUI* pFilter);
    bool RemoveMessageFilter(IMessageFilterUI* pFilter);
    bool AddPreMessageFilter(IMessageFilterUI* pFilter);
    bool RemovePreMessageFilter(IMessageFilterUI* pFilter);

    // The first control of that name in the tree, or null.
    CControlUI* FindControl(LPCTSTR pstrName) const;
    // The control at a point of the client area in the window's pixels (top-most first), or null.
    CControlUI* FindControl(POINT pt);
    CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const;

    // Window settings, normally from the layout's Window element: set in layout units, read in
    // the window's pixels at its present scale, ready for the system's calls.
    RECT GetCaptionRect() const { return DeviceRect(m_rcCaption); }
    void SetCaptionRect(const RECT& rcCaption) { m_rcCaption = rcCaption; }
    SIZE GetRoundCorner() const { return DeviceSize(m_szRoundCorner); }
    void SetRoundCorner(int cx, int cy);
    SIZE GetInitSize() const { return DeviceSize(m_szInitWindowSize); }
    void SetInitSize(int cx, int cy);
    RECT GetSizeBox() const { return DeviceRect(m_rcSizeBox); }
    void SetSizeBox(const RECT& rcSizeBox) { m_rcSizeBox = rcSizeBox; }
    SIZE GetMinInfo() const { return DeviceSize(m_szMinWindow); }
    void SetMinInfo(int cx, int cy);
    SIZE GetMaxInfo() const { return DeviceSize(m_szMaxWindow); }
    void SetMaxInfo(int cx, int cy);

    // Display scale. Controls live in layout units; the window's pixels are those times the
    // monitor's dots per inch over 96. Init takes the window's own; WM_DPICHANGED changes it.
    const DpiScale& Scale() const { return m_scale; }
    void SetDpi(int dpi);
    // Client rectangles and points between layout units and the window's pixels.
    RECT DeviceRect(const RECT& layout) const;
    RECT LayoutRect(const RECT& device) const;
    POINT LayoutPoint(POINT device) const;
    SIZE DeviceSize(SIZE layout) const;
    // A layered window drawn with this constant opacity (0..255); 255 turns layering off.
    void SetTransparent(int nOpacity);
    int GetTransparent() const { return m_nOpacity; }

    // Fonts by id (drawn at the window's scale); the default font when the id is unknown. Faces
    // missing on the system fall back to an installed Chinese face.
    void AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                 bool bDefault = false);
    HFONT GetFont(int id);
    HFONT GetDefaultFont();
    // The line height of a font of this window, in layout units.
    int GetFontHeight(HFONT font);

    // A picture by name or absolute path, decoded once per window; null when missing or unreadable.
    std::shared_ptr<UiImage> GetImage(const std::wstring& name);
    // The window's pictures, for drawing.
    UiImageCache& Images() { return m_images; }

    // Attributes every control of a class gets before its own (the layout's Default elements).
    void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList);
    LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const;

    // The window procedure's part: true when the kit handled the message, with its result.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // Keyboard messages for the window or its native children, before they are dispatched.
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    // Delivered to every notifier now, or (bAsync) after the current message, in order. A queued
    // notification whose sender is destroyed before delivery is dropped.
    void SendNotify(TNotifyUI& Msg, bool bAsync = false);
    void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool bAsync = false);

    // Timers of controls: UIEVENT_TIMER with wParam = nTimerID arrives at the control.
    bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
    bool KillTimer(CControlUI* pControl, UINT nTimerID);
    void KillTimer(CControlUI* pControl);

    CControlUI* GetFocus() const { return m_pFocus; }
    void SetFocus(CControlUI* pControl);
    // Moves the focus to the next (or previous) control that takes the keyboard.
    bool SetNextTabControl(bool bForward = true);
    CControlUI* GetHotControl() const { return m_pEventHover; }
    CControlUI* GetPushedControl() const { return m_pEventClick; }

    // Layout and painting.
    void NeedUpdate();
    void Invalidate(const RECT& rcItem);
    // Lays the tree out now when something changed since the last layout.
    void UpdateLayout();

    // Bookkeeping for controls; called by the controls themselves.
    void InitControl(CControlUI* pControl);
    void ReapObjects(CControlUI* pControl);
    void RenameControl(CControlUI* pControl, const std::wstring& oldName,
                       const std::wstring& newName);
    void AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
    const std::vector<CControlUI*>* GetOptionGroup(LPCTSTR pStrGroupName) const;
    void RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
    void RegisterNativeWindow(HWND hWnd, CControlUI* pControl);
    void UnregisterNativeWindow(HWND hWnd);

    // Every control of the tree in order (root first); accessibility numbers them in this order.
    std::vector<CControlUI*> AllControls();
    // Runs a control's default action (or sets an edit's text) after the current message, so that
    // a caller in another process never waits for what the action opens.
    void QueueAccessibleAction(CControlUI* pControl, bool setValue, const std::wstring& value);

    // The way in for the window's workers: their requests run on the window's thread, in order,
    // with the kit's other posted work, from Init until the window is gone; before and after
    // that they are dropped. Workers may keep it beyond the window and this object.
    std::shared_ptr<WindowQueue> Queue() const { return m_queue; }

  private:
    struct TimerInfo {
        CControlUI* control;
        UINT localId;
        UINT_PTR windowId;
    };
    struct QueuedAction {
        CControlUI* control;
        LifeToken life;
        bool setValue;
        std::wstring value;
    };

    void PostWork();
    void DoPostedWork();
    void Paint();
    void SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0);
    void UpdateHover(CControlUI* control, POINT pt);
    void ShowToolTip(CControlUI* control);
    void HideToolTip();
    void ApplyRoundCorner();
    void WindowGone();
    CControlUI* NativeOwner(HWND child) const;
    CControlUI* FindControlAtLayout(POINT pt);
    void OnDpiChanged(int dpi, const RECT* suggested);

    HWND m_hWnd = nullptr;
    CControlUI* m_pRoot = nullptr;
    NotificationQueue<TNotifyUI, INotifyUI> m_notifications;
    std::vector<IMessageFilterUI*> m_messageFilters;
    std::vector<IMessageFilterUI*> m_preMessageFilters;
    std::map<std::wstring, std::vector<CControlUI*>> m_names;
    std::map<std::wstring, std::vector<CControlUI*>> m_optionGroups;
    std::map<HWND, CControlUI*> m_nativeWindows;
    std::map<std::wstring, std::wstring> m_defaultAttributes;
    UiImageCache m_images;
    std::unique_ptr<UiFontCache> m_fonts;
    std::vector<TimerInfo> m_timers;
    UINT_PTR m_nextTimerId;
    std::deque<QueuedAction> m_actions;
    bool m_workPosted = false;
    bool m_initPending = false;
    bool m_updateNeeded = true;

    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    bool m_mouseTracking = false;
    POINT m_lastMouse = {-1, -1};
    UiTooltip m_tooltip;
    CControlUI* m_pTooltipControl = nullptr; // whose tooltip shows

    RECT m_rcCaption = {0, 0, 0, 0};
    RECT m_rcSizeBox = {0, 0, 0, 0};
    SIZE m_szRoundCorner = {0, 0};
    SIZE m_szInitWindowSize = {0, 0};
    SIZE m_szMinWindow = {0, 0};
    SIZE m_szMaxWindow = {0, 0};
    int m_nOpacity = 255;
    DpiScale m_scale;

    // The picture painting goes to before it is copied to the window.
    struct Offscreen;
    std::unique_ptr<Offscreen> m_offscreen;

    std::unique_ptr<UiAccessible, void (*)(UiAccessible*)> m_accessible;
    std::shared_ptr<WindowQueue> m_queue;
    Lifetime m_life;
};
