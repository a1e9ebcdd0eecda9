#pragma once

// Base of every control: name, texts, position, sizes, colours, images, visibility, state, and the
// hooks that containers, the paint manager and accessibility use.

#include "LifeToken.h"
#include "UIDefine.h"

#include <memory>
#include <string>
#include <vector>

class UiCanvas;

class CControlUI {
  public:
    CControlUI();
    // Copies appearance and settings; the copy belongs to no window and no container until added.
    CControlUI(const CControlUI& other);
    CControlUI& operator=(const CControlUI&) = delete;
    virtual ~CControlUI();

    // A copy of this control (and, for containers, of everything inside it).
    virtual CControlUI* Clone() const { return new CControlUI(*this); }

    virtual LPCTSTR GetClass() const { return L"ControlUI"; }
    // This control as the named kind ("Control", "Container", "Button", ...), or null.
    virtual void* GetInterface(LPCTSTR pstrName);

    const CDuiString& GetName() const { return m_sName; }
    void SetName(LPCTSTR pstrName);
    virtual CDuiString GetText() const { return m_sText; }
    virtual void SetText(LPCTSTR pstrText);
    const CDuiString& GetToolTip() const { return m_sToolTip; }
    void SetToolTip(LPCTSTR pstrText) { m_sToolTip = pstrText ? pstrText : L""; }
    const CDuiString& GetUserData() const { return m_sUserData; }
    void SetUserData(LPCTSTR pstrText) { m_sUserData = pstrText ? pstrText : L""; }
    UINT_PTR GetTag() const { return m_tag; }
    void SetTag(UINT_PTR tag) { m_tag = tag; }

    // Window and tree.
    CPaintManagerUI* GetManager() const { return m_pManager; }
    CControlUI* GetParent() const { return m_pParent; }
    virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
    // Called once the control belongs to a window.
    virtual void DoInit() {}

    // Position: the rectangle in the window's client coordinates.
    const RECT& GetPos() const { return m_rcItem; }
    // A floating control takes `rc` as its rectangle relative to its container's corner and keeps
    // it through every layout; any other control is placed at `rc` (window coordinates) until its
    // container lays it out again.
    void SetPos(RECT rc, bool bNeedInvalidate = true);
    // Puts the control at `rc` in window coordinates; containers lay out their children here.
    virtual void Place(RECT rc, bool bNeedInvalidate = true);
    bool IsFloat() const { return m_bFloat; }
    void SetFloat(bool bFloat = true);
    // Floating: the rectangle relative to the container's corner.
    RECT GetFloatPos() const { return m_rcFloat; }
    int GetFixedWidth() const { return m_cxFixed; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return m_cyFixed; }
    void SetFixedHeight(int cy);
    int GetMinWidth() const { return m_cxMin; }
    void SetMinWidth(int cx);
    int GetMaxWidth() const { return m_cxMax; }
    void SetMaxWidth(int cx);
    int GetMinHeight() const { return m_cyMin; }
    void SetMinHeight(int cy);
    int GetMaxHeight() const { return m_cyMax; }
    void SetMaxHeight(int cy);
    RECT GetPadding() const { return m_rcPadding; }
    void SetPadding(RECT rc);
    int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
    int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }

    // Appearance.
    DWORD GetBkColor() const { return m_dwBkColor; }
    void SetBkColor(DWORD argb);
    const CDuiString& GetBkImage() const { return m_sBkImage; }
    void SetBkImage(LPCTSTR pStrImage);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD argb);
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSize(int size);

    // State.
    virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
    virtual void SetVisible(bool bVisible = true);
    // Hidden because a container is hidden, not by its own setting.
    virtual void SetInternVisible(bool bVisible = true);
    virtual bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool bEnable = true);
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    void SetMouseEnabled(bool bEnable = true) { m_bMouseEnabled = bEnable; }
    bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
    void SetKeyboardEnabled(bool bEnable = true) { m_bKeyboardEnabled = bEnable; }
    bool IsFocused() const;
    virtual void SetFocus();

    // Actions: a control that can be clicked does its click here (sends "click" and so on).
    virtual bool Activate();
    bool IsActivatable() const { return IsVisible() && IsEnabled(); }

    // Layout requests: the window lays itself out again before its next paint.
    void NeedUpdate();
    void NeedParentUpdate();
    void Invalidate();

    // The control for a window point: the top-most visible child that takes the mouse, or this.
    virtual CControlUI* FindControlAt(POINT pt);
    // Every control of this subtree, this first.
    virtual void CollectControls(std::vector<CControlUI*>& controls);

    // Input.
    void Event(TEventUI& event);
    virtual void DoEvent(TEventUI& event);

    // Painting.
    virtual void DoPaint(UiCanvas& canvas, const RECT& rcPaint);
    virtual void PaintBkColor(UiCanvas& canvas);
    virtual void PaintBkImage(UiCanvas& canvas);
    virtual void PaintStatusImage(UiCanvas& canvas) {}
    virtual void PaintText(UiCanvas& canvas) {}
    virtual void PaintBorder(UiCanvas& canvas);
    // Draws an image attribute value into the control's rectangle; false when nothing was drawn.
    bool DrawImage(UiCanvas& canvas, const CDuiString& image);

    // Layout attributes by name, as a layout file gives them ("pos", "text", "bkcolor", ...).
    virtual void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue);
    // Several at once: name="value" pairs separated by spaces.
    void ApplyAttributeList(LPCTSTR pstrList);

    // Accessibility: role and state flags of Microsoft Active Accessibility, the default action's
    // name (empty when there is none) and the value shown to screen readers.
    virtual CDuiString AccessibleName() const;
    virtual long AccessibleRole() const;
    virtual long AccessibleState() const;
    virtual CDuiString AccessibleDefaultAction() const { return L""; }
    virtual CDuiString AccessibleValue() const { return L""; }

    // Controls that own a native child window (edits) hear about it here: its WM_COMMAND
    // notification code, its colour request (answer a brush, or null for the default), and the
    // end of the window that holds it.
    virtual void OnNativeCommand(WORD code) {}
    virtual HBRUSH OnNativeColor(HDC dc) { return nullptr; }
    virtual void OnNativeWindowGone() {}

    // Ends when the control is destroyed; lets code that sent a notification see whether its
    // handlers deleted the sender.
    LifeToken Life() const { return m_life.Token(); }

  protected:
    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    CDuiString m_sName;
    CDuiString m_sText;
    CDuiString m_sToolTip;
    CDuiString m_sUserData;
    UINT_PTR m_tag = 0;
    RECT m_rcItem = {0, 0, 0, 0};
    RECT m_rcFloat = {0, 0, 0, 0};
    RECT m_rcPadding = {0, 0, 0, 0};
    int m_cxFixed = 0;
    int m_cyFixed = 0;
    int m_cxMin = 0;
    int m_cxMax = 100000;
    int m_cyMin = 0;
    int m_cyMax = 100000;
    bool m_bFloat = false;
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = false;
    DWORD m_dwBkColor = 0;
    DWORD m_dwBorderColor = 0;
    int m_nBorderSize = 0;
    CDuiString m_sBkImage;

  private:
    Lifetime m_life;
};

// Text of an attribute value as a number, a colour, a rectangle ...; false when it does not read.
bool ParseAttributeInt(LPCTSTR value, int& number);
bool ParseAttributeBool(LPCTSTR value, bool& flag);
bool ParseAttributeColor(LPCTSTR value, DWORD& argb);
bool ParseAttributeRect(LPCTSTR value, RECT& rect);
bool ParseAttributeSize(LPCTSTR value, SIZE& size);
