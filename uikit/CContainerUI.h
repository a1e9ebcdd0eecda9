#pragma once

// A control that holds others. The plain container gives every child its whole content area;
// the vertical and horizontal layouts stack them. Containers own their children, scroll them
// with optional scroll bars and clip them to the content area.

#include "BoxLayout.h"
#include "CControlUI.h"

#include <memory>
#include <vector>

class CScrollBarUI;

class CContainerUI : public CControlUI {
  public:
    CContainerUI();
    // Deep copy: children and scroll bar styles are copied too.
    CContainerUI(const CContainerUI& other);
    ~CContainerUI() override;
    CControlUI* Clone() const override { return new CContainerUI(*this); }

    LPCTSTR GetClass() const override { return L"ContainerUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

    // Children. Add and AddAt take ownership (false: not added, and the caller keeps it);
    // Remove deletes the child unless bDoNotDestroy.
    CControlUI* GetItemAt(int iIndex) const;
    int GetItemIndex(CControlUI* pControl) const;
    bool SetItemIndex(CControlUI* pControl, int iIndex);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    virtual bool Add(CControlUI* pControl);
    virtual bool AddAt(CControlUI* pControl, int iIndex);
    virtual bool Remove(CControlUI* pControl, bool bDoNotDestroy = false);
    virtual bool RemoveAt(int iIndex, bool bDoNotDestroy = false);
    virtual void RemoveAll();

    RECT GetInset() const { return m_rcInset; }
    void SetInset(RECT rcInset);
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int iPadding);
    // The part of the container its children are shown in: its rectangle less the inset and the
    // visible scroll bars.
    RECT GetContentRect() const;

    // Scrolling.
    virtual SIZE GetScrollPos() const;
    virtual SIZE GetScrollRange() const;
    virtual void SetScrollPos(SIZE szPos);
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void HomeUp();
    virtual void EndDown();
    virtual void LineLeft();
    virtual void LineRight();
    virtual void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false);
    CScrollBarUI* GetVerticalScrollBar() const { return m_pVerticalScrollBar.get(); }
    CScrollBarUI* GetHorizontalScrollBar() const { return m_pHorizontalScrollBar.get(); }

    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void Place(RECT rc, bool bNeedInvalidate = true) override;
    void SetVisible(bool bVisible = true) override;
    void SetInternVisible(bool bVisible = true) override;
    CControlUI* FindControlAt(POINT pt) override;
    void CollectControls(std::vector<CControlUI*>& controls) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(UiCanvas& canvas, const RECT& rcPaint) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    long AccessibleRole() const override;

  protected:
    // How children are stacked: the plain container overlays them.
    virtual bool Stacks(BoxDirection& direction) const { return false; }
    // Places the scroll bars for content that needs cxRequired × cyRequired inside `rc` (the
    // content area as laid out); shows, hides and sets the range of the bars.
    virtual void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);

    std::vector<CControlUI*> m_items;
    RECT m_rcInset = {0, 0, 0, 0};
    int m_iChildPadding = 0;
    std::unique_ptr<CScrollBarUI> m_pVerticalScrollBar;
    std::unique_ptr<CScrollBarUI> m_pHorizontalScrollBar;
    // Set while the container lays itself out again because a scroll bar appeared.
    bool m_bScrollProcess = false;

  private:
    // Bars made before the container had a window get the window's defaults when it gets one,
    // then their own style again.
    void StyleScrollBars();
    CDuiString m_sVerticalScrollStyle;
    CDuiString m_sHorizontalScrollStyle;
};
