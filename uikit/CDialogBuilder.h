#pragma once

// Builds a control tree from a layout file (by name, through the paint manager's resources) or
// from layout text. The root element "Window" carries the window's settings and its Font and
// Default elements; its first other element is the root control. Unknown class names go to the
// callback; an element neither knows is skipped with its children.

#include "UIDefine.h"

struct LayoutElement;

class CDialogBuilder {
  public:
    // `xml` is a file name, or layout text when it starts with '<'. Returns the root control, or
    // null when the layout is missing or malformed (GetLastErrorMessage says why).
    CControlUI* Create(LPCTSTR xml, IDialogBuilderCallback* pCallback = nullptr,
                       CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
    const CDuiString& GetLastErrorMessage() const { return m_error; }

    // The kit's control for a layout class name ("Button", "VerticalLayout", ...), or null.
    static CControlUI* CreateControlByClass(LPCTSTR pstrClass);

  private:
    CControlUI* Build(const LayoutElement& element);
    void ApplyWindowSettings(const LayoutElement& window);

    IDialogBuilderCallback* m_pCallback = nullptr;
    CPaintManagerUI* m_pManager = nullptr;
    CDuiString m_error;
};
