#pragma once

// A skinned window built from one layout file: borderless, drawn by its paint manager, moved by
// its caption area, resized by its size box, closed by Escape. Derived windows name their class,
// skin folder, layout file and resources, and react in InitWindow and Notify.

#include "CPaintManagerUI.h"
#include "CWindowWnd.h"

class WindowImplBase : public CWindowWnd,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
  public:
    WindowImplBase() = default;
    ~WindowImplBase() override;

    CPaintManagerUI& GetPaintManager() { return m_PaintManager; }

    void Notify(TNotifyUI& msg) override {}
    CControlUI* CreateControl(LPCTSTR pstrClass) override { return nullptr; }
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  protected:
    // Folder below the program folder that holds the resources (the skin folder). When it is
    // given, the window sets the process's resource path and archive (GetResourceType,
    // GetZIPFileName) before loading its layout; when empty it leaves them as they are.
    virtual CDuiString GetSkinFolder() { return L""; }
    virtual CDuiString GetSkinFile() = 0;
    virtual UILIB_RESOURCETYPE GetResourceType() const { return UILIB_FILE; }
    virtual CDuiString GetZIPFileName() const { return L""; }
    // After the layout is attached, before the window is shown.
    virtual void InitWindow() {}

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;
    // Messages the window handles itself before the kit; bHandled stops further handling.
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

    CPaintManagerUI m_PaintManager;
    // False when the layout could not be built: the window then keeps the system's frame so that
    // it can still be seen and closed.
    bool m_bSkinned = false;
};
