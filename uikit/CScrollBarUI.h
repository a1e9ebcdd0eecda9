/*
 * Holds one scroll bar's range, position, looks and drag state, together with the rectangles
 * derived from them. The range is the distance that can be scrolled, not the length of the
 * content, which is view plus range. The owner container is told of user input and in turn sets
 * range and position through the public setters; the setters that move or resize the thumb
 * recompute the rectangles before they repaint.
 */
#pragma once

// The scroll bar of a container: optional arrow buttons, a track and a thumb, each drawn from
// images (normal, hot, pushed) or, without images, as a plain grey thumb.

#include "CControlUI.h"

class CContainerUI;

class CScrollBarUI : public CControlUI {
  public:
    CScrollBarUI();
    // Copies the owner pointer as well, so a clone scrolls the same container until SetOwner gives
    // it another.
    CScrollBarUI(const CScrollBarUI& other) = default;
    CControlUI* Clone() const override { return new CScrollBarUI(*this); }
    LPCTSTR GetClass() const override { return L"ScrollBarUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

    CContainerUI* GetOwner() const { return m_pOwner; }
    // The bar does not own the container, so the pointer must be replaced or cleared before the
    // container is destroyed.
    void SetOwner(CContainerUI* pOwner) { m_pOwner = pOwner; }
    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool bHorizontal = true);

    int GetScrollRange() const { return m_nRange; }
    void SetScrollRange(int nRange);
    int GetScrollPos() const { return m_nScrollPos; }
    void SetScrollPos(int nPos);
    int GetLineSize() const { return m_nLineSize; }
    // Zero and negative sizes become 1, so a line is never an empty or backward step.
    void SetLineSize(int nSize) { m_nLineSize = nSize > 0 ? nSize : 1; }

    bool GetShowButton1() const { return m_bShowButton1; }
    void SetShowButton1(bool bShow);
    bool GetShowButton2() const { return m_bShowButton2; }
    void SetShowButton2(bool bShow);

    // Null means no picture here and in the other image setters; a string cannot be assigned from
    // a null pointer.
    void SetBkNormalImage(LPCTSTR pStrImage)
    {
        m_sBkNormalImage = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetBkHotImage(LPCTSTR pStrImage)
    {
        m_sBkHotImage = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetBkPushedImage(LPCTSTR pStrImage)
    {
        m_sBkPushedImage = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetThumbNormalImage(LPCTSTR pStrImage)
    {
        m_sThumbNormalImage = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetThumbHotImage(LPCTSTR pStrImage)
    {
        m_sThumbHotImage = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetThumbPushedImage(LPCTSTR pStrImage)
    {
        m_sThumbPushedImage = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetButton1NormalImage(LPCTSTR pStrImage)
    {
        m_sButton1Image[0] = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetButton1HotImage(LPCTSTR pStrImage)
    {
        m_sButton1Image[1] = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetButton1PushedImage(LPCTSTR pStrImage)
    {
        m_sButton1Image[2] = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetButton2NormalImage(LPCTSTR pStrImage)
    {
        m_sButton2Image[0] = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetButton2HotImage(LPCTSTR pStrImage)
    {
        m_sButton2Image[1] = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetButton2PushedImage(LPCTSTR pStrImage)
    {
        m_sButton2Image[2] = pStrImage ? pStrImage : L"";
        Invalidate();
    }
    void SetThumbColor(DWORD argb)
    {
        m_dwThumbColor = argb;
        Invalidate();
    }

    // As of the last UpdateThumb, in the coordinates of m_rcItem.
    RECT GetThumbRect() const { return m_rcThumb; }

    void Place(RECT rc, bool bNeedInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(UiCanvas& canvas, const RECT& rcPaint) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    long AccessibleRole() const override;
    CDuiString AccessibleValue() const override;

  private:
    void UpdateThumb();
    void ScrollTo(int position);
    int ViewLength() const;

    CContainerUI* m_pOwner = nullptr;
    bool m_bHorizontal = false;
    int m_nRange = 0;
    int m_nScrollPos = 0;
    int m_nLineSize = 30;
    bool m_bShowButton1 = true;
    bool m_bShowButton2 = true;
    // Results of UpdateThumb, not settings: a value written elsewhere is lost at its next run.
    RECT m_rcButton1 = {0, 0, 0, 0};
    RECT m_rcButton2 = {0, 0, 0, 0};
    RECT m_rcThumb = {0, 0, 0, 0};
    // UISTATE bits. The buttons use only the pushed bit, the thumb also the hot one.
    UINT m_uButton1State = 0;
    UINT m_uButton2State = 0;
    UINT m_uThumbState = 0;
    // The pointer is somewhere on the bar; whether it is on the thumb is kept in m_uThumbState.
    bool m_bHot = false;
    bool m_bDragging = false;
    // Pointer and scroll position at the press; they mean something only while m_bDragging is set.
    POINT m_ptDragStart = {0, 0};
    int m_nDragStartPos = 0;
    // Alpha, red, green, blue from the high byte down: an opaque light grey.
    DWORD m_dwThumbColor = 0xFFB4B4B4;
    CDuiString m_sBkNormalImage, m_sBkHotImage, m_sBkPushedImage;
    CDuiString m_sThumbNormalImage, m_sThumbHotImage, m_sThumbPushedImage;
    // Indexed 0 normal, 1 hot, 2 pushed, the order DoPaint reads them in.
    CDuiString m_sButton1Image[3];
    CDuiString m_sButton2Image[3];
};
