/*
 * Draws one styled text inside a padded box and turns layout attributes into that style.
 * SetAttribute parses a value and passes it to a setter, or edits the DT_ bits of m_uTextStyle
 * itself, and a repaint is requested. PaintText hands the text to PaintTextAs, which a subclass
 * can also call with a text of its own, and the colour comes from the virtual CurrentTextColor, so
 * that subclasses can add states.
 */
#include "CLabelUI.h"

#include "AttributeValues.h"
#include "CPaintManagerUI.h"
#include "UiRender.h"
#include "UiResources.h"

#include <oleacc.h>

#include <cwchar>
#include <string>

void* CLabelUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Label") == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

void CLabelUI::SetTextColor(DWORD dwTextColor)
{
    m_dwTextColor = dwTextColor;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD dwTextColor)
{
    m_dwDisabledTextColor = dwTextColor;
    Invalidate();
}

void CLabelUI::SetFont(int index)
{
    m_iFont = index;
    Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc)
{
    m_rcTextPadding = rc;
    Invalidate();
}

void CLabelUI::SetTextStyle(UINT uStyle)
{
    m_uTextStyle = uStyle;
    Invalidate();
}

DWORD CLabelUI::CurrentTextColor() const
{
    // Zero means that no disabled colour was set, and the normal colour stays in use.
    if (!IsEnabled() && m_dwDisabledTextColor)
        return m_dwDisabledTextColor;
    return m_dwTextColor;
}

void CLabelUI::PaintText(UiCanvas& canvas)
{
    PaintTextAs(canvas, GetText());
}

void CLabelUI::PaintTextAs(UiCanvas& canvas, const CDuiString& text)
{
    if (text.empty() || !m_pManager)
        return;
    RECT box = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    canvas.DrawText(box, text, CurrentTextColor(), m_pManager->GetFont(m_iFont), m_uTextStyle);
}

// Wrapping changes more than one bit: the default style 0x24 becomes 0x10 with "wordbreak" on, and
// 0x20 when it is turned off again, so the vertical alignment has to be set anew.
void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    const std::wstring name = pstrName;
    DWORD colour = 0;
    int number = 0;
    bool flag = false;
    RECT rect;
    const std::string value = UiResources::ToUtf8(pstrValue);
    // A value that does not parse falls through to the base class together with its name; "align"
    // and "valign" stop here even then.
    if (name == L"textcolor" && ParseAttributeColor(pstrValue, colour))
        SetTextColor(colour);
    else if (name == L"disabledtextcolor" && ParseAttributeColor(pstrValue, colour))
        SetDisabledTextColor(colour);
    else if (name == L"font" && ParseAttributeInt(pstrValue, number))
        SetFont(number);
    else if (name == L"textpadding" && ParseAttributeRect(pstrValue, rect))
        SetTextPadding(rect);
    else if (name == L"align") {
        HorizontalAlign align;
        if (ParseHorizontalAlign(value, align)) {
            // DT_LEFT is zero, so left means that neither other bit is set. Without the clearing,
            // going from right (2) to centre (1) would leave 3.
            m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
            m_uTextStyle |= align == HorizontalAlign::Left     ? DT_LEFT
                            : align == HorizontalAlign::Center ? DT_CENTER
                                                               : DT_RIGHT;
            Invalidate();
        }
    } else if (name == L"valign") {
        VerticalAlign align;
        if (ParseVerticalAlign(value, align)) {
            m_uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
            m_uTextStyle |= align == VerticalAlign::Top      ? DT_TOP
                            : align == VerticalAlign::Center ? DT_VCENTER
                                                             : DT_BOTTOM;
            Invalidate();
        }
    } else if (name == L"endellipsis" && ParseAttributeBool(pstrValue, flag)) {
        SetTextStyle(flag ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS));
    } else if ((name == L"wordbreak" || name == L"multiline") &&
               ParseAttributeBool(pstrValue, flag)) {
        // Wrapped text cannot be centred vertically by the system: it starts at the top.
        SetTextStyle(
            flag ? ((m_uTextStyle & ~(DT_SINGLELINE | DT_VCENTER | DT_BOTTOM)) | DT_WORDBREAK)
                 : ((m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE));
    } else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

long CLabelUI::AccessibleRole() const
{
    return ROLE_SYSTEM_STATICTEXT;
}
