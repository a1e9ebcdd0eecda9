#pragma once

// Text in one line (or wrapped), with font, colours, alignment and padding.

#include "CControlUI.h"

class CLabelUI : public CControlUI {
  public:
    CLabelUI() = default;
    CLabelUI(const CLabelUI& other) = default;
    CControlUI* Clone() const override { return new CLabelUI(*this); }
    LPCTSTR GetClass() const override { return L"LabelUI"; }
    void* GetInterface(LPCTSTR pstrName) override;

    // Colours are 0xAARRGGBB or 0xRRGGBB; text is always drawn opaque.
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD dwTextColor);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD dwTextColor);
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);
    // DT_LEFT/DT_CENTER/DT_RIGHT | DT_TOP/DT_VCENTER/DT_BOTTOM | DT_SINGLELINE or DT_WORDBREAK ...
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(UINT uStyle);

    void PaintText(UiCanvas& canvas) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    long AccessibleRole() const override;

  protected:
    // Draws `text` in the label's text box, colour, font and style.
    void PaintTextAs(UiCanvas& canvas, const CDuiString& text);
    // The colour for the current state; buttons choose between more of them.
    virtual DWORD CurrentTextColor() const;

    DWORD m_dwTextColor = 0xFF000000;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    RECT m_rcTextPadding = {0, 0, 0, 0};
    UINT m_uTextStyle = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
};
