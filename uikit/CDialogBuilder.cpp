/*
 * Turns layout markup into a tree of controls. Create obtains the text, parses it, applies the
 * settings of a Window root to the manager and then has Build make the control tree recursively.
 * The settings must come first, because Build looks up the default attribute lists they register.
 * The manager, the callback and the error text are members shared by these steps and are set again
 * at each Create. A tree that was not put into a parent belongs to the caller.
 */
#include "CDialogBuilder.h"

#include "CButtonUI.h"
#include "CCheckBoxUI.h"
#include "CContainerUI.h"
#include "CEditUI.h"
#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"
#include "CListItemUI.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CScrollBarUI.h"
#include "CTextUI.h"
#include "CVerticalLayoutUI.h"
#include "CWebBrowserUI.h"
#include "LayoutDocument.h"
#include "UiResources.h"

#include <cwchar>

using UiResources::FromUtf8;

// Matches the exact, case-sensitive class name and returns a new control that the caller owns.
// Null means the name is not built in, which Build takes as the cue to ask the callback.
CControlUI* CDialogBuilder::CreateControlByClass(LPCTSTR pstrClass)
{
    if (!pstrClass)
        return nullptr;
    const std::wstring name = pstrClass;
    if (name == L"Control")
        return new CControlUI;
    if (name == L"Container")
        return new CContainerUI;
    if (name == L"VerticalLayout")
        return new CVerticalLayoutUI;
    if (name == L"HorizontalLayout")
        return new CHorizontalLayoutUI;
    if (name == L"Label")
        return new CLabelUI;
    if (name == L"Text")
        return new CTextUI;
    if (name == L"Button")
        return new CButtonUI;
    if (name == L"Option")
        return new COptionUI;
    if (name == L"CheckBox")
        return new CCheckBoxUI;
    if (name == L"Edit")
        return new CEditUI;
    if (name == L"ListItem")
        return new CListItemUI;
    if (name == L"ScrollBar")
        return new CScrollBarUI;
    if (name == L"WebBrowser")
        return new CWebBrowserUI;
    return nullptr;
}

CControlUI* CDialogBuilder::Create(LPCTSTR xml, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent)
{
    m_pCallback = pCallback;
    m_pManager = pManager;
    m_error.clear();
    if (!xml || !*xml) {
        m_error = L"no layout named";
        return nullptr;
    }
    // Text whose first character after blanks is '<' is taken as the layout itself; anything else
    // is treated as the name of a resource to load.
    const wchar_t* start = xml;
    while (*start == L' ' || *start == L'\t' || *start == L'\r' || *start == L'\n')
        ++start;
    std::string bytes;
    if (*start == L'<') {
        bytes = UiResources::ToUtf8(start);
    } else if (!CPaintManagerUI::LoadResource(xml, bytes)) {
        m_error = std::wstring(L"layout not found: ") + xml;
        return nullptr;
    }
    const LayoutParseResult parsed = ParseLayout(bytes);
    if (!parsed.ok) {
        m_error = L"layout not readable: " + FromUtf8(parsed.error);
        return nullptr;
    }

    // `body` points into `parsed`, so the parse result must stay alive until Build has finished.
    const LayoutElement* body = &parsed.root;
    // A Window element is no control: it carries settings, and the control tree is its first child
    // that is not a Font, Default or Image. With the children Font, Default, VerticalLayout and
    // Label, the VerticalLayout is built and the Label is ignored. Any other root element is
    // itself the control.
    if (parsed.root.tag == "Window") {
        ApplyWindowSettings(parsed.root);
        body = nullptr;
        for (const LayoutElement& child : parsed.root.children) {
            if (child.tag != "Font" && child.tag != "Default" && child.tag != "Image") {
                body = &child;
                break;
            }
        }
        // The window settings have already reached the manager by now, and they stay in force
        // although Create fails.
        if (!body) {
            m_error = L"layout has no control";
            return nullptr;
        }
    }
    CControlUI* root = Build(*body);
    if (!root) {
        m_error = L"layout's root control is of an unknown class";
        return nullptr;
    }
    if (pParent) {
        // The pointer comes back as void*, so the cast is right only if GetInterface answers
        // "Container" with a CContainerUI pointer; a control that is no container is expected to
        // give null.
        auto* container = static_cast<CContainerUI*>(pParent->GetInterface(L"Container"));
        // A successful Add passes ownership to the parent, and the returned pointer is then only a
        // reference. When Add refuses, the tree is still ours and has to be deleted here.
        if (!container || !container->Add(root)) {
            delete root;
            m_error = L"parent cannot hold the control";
            return nullptr;
        }
    }
    return root;
}

// Passes the window's attributes, then its fonts and default lists, to the manager. Without a
// manager there is nothing to configure and the settings are skipped. Attributes with an unknown
// name or an unreadable value are ignored and do not make Create fail.
void CDialogBuilder::ApplyWindowSettings(const LayoutElement& window)
{
    if (!m_pManager)
        return;
    for (const auto& attribute : window.attributes) {
        const std::wstring value = FromUtf8(attribute.second);
        const std::string& name = attribute.first;
        SIZE size;
        RECT rect;
        int number = 0;
        if (name == "size" && ParseAttributeSize(value.c_str(), size))
            m_pManager->SetInitSize(size.cx, size.cy);
        else if (name == "caption" && ParseAttributeRect(value.c_str(), rect))
            m_pManager->SetCaptionRect(rect);
        else if (name == "roundcorner" && ParseAttributeSize(value.c_str(), size))
            m_pManager->SetRoundCorner(size.cx, size.cy);
        else if (name == "sizebox" && ParseAttributeRect(value.c_str(), rect))
            m_pManager->SetSizeBox(rect);
        else if (name == "mininfo" && ParseAttributeSize(value.c_str(), size))
            m_pManager->SetMinInfo(size.cx, size.cy);
        else if (name == "maxinfo" && ParseAttributeSize(value.c_str(), size))
            m_pManager->SetMaxInfo(size.cx, size.cy);
        else if (name == "alpha" && ParseAttributeInt(value.c_str(), number))
            m_pManager->SetTransparent(number);
    }
    for (const LayoutElement& child : window.children) {
        if (child.tag == "Font") {
            // These values stand in for attributes the element leaves out: a Font with only a name
            // is added with id 0, size 12 and no styles.
            int id = 0, size = 12;
            bool bold = false, underline = false, italic = false, isDefault = false;
            std::wstring face;
            for (const auto& attribute : child.attributes) {
                const std::wstring value = FromUtf8(attribute.second);
                if (attribute.first == "id")
                    ParseAttributeInt(value.c_str(), id);
                else if (attribute.first == "name")
                    face = value;
                else if (attribute.first == "size")
                    ParseAttributeInt(value.c_str(), size);
                else if (attribute.first == "bold")
                    ParseAttributeBool(value.c_str(), bold);
                else if (attribute.first == "underline")
                    ParseAttributeBool(value.c_str(), underline);
                else if (attribute.first == "italic")
                    ParseAttributeBool(value.c_str(), italic);
                else if (attribute.first == "default")
                    ParseAttributeBool(value.c_str(), isDefault);
            }
            m_pManager->AddFont(id, face.c_str(), size, bold, underline, italic, isDefault);
        } else if (child.tag == "Default") {
            const std::string* name = child.Attribute("name");
            const std::string* value = child.Attribute("value");
            // A Default needs both the class name and its attribute list; with either one absent
            // it is skipped.
            if (name && value)
                m_pManager->AddDefaultAttributeList(FromUtf8(*name).c_str(),
                                                    FromUtf8(*value).c_str());
        }
    }
}

// Makes the control for one element and, through recursion, everything below it. Null means that
// neither the built-in list nor the callback knows the class. The caller owns the result.
CControlUI* CDialogBuilder::Build(const LayoutElement& element)
{
    const std::wstring className = FromUtf8(element.tag);
    CControlUI* control = CreateControlByClass(className.c_str());
    // The callback is asked only for names not built in, so it can add classes but cannot replace
    // a built-in one.
    if (!control && m_pCallback)
        control = m_pCallback->CreateControl(className.c_str());
    if (!control)
        return nullptr;
    // Class defaults go in before the element's own attributes, so the element wins: with a
    // default width of 80 and width="120" on the element, the control ends up 120 wide.
    if (m_pManager) {
        if (LPCTSTR defaults = m_pManager->GetDefaultAttributeList(className.c_str()))
            control->ApplyAttributeList(defaults);
    }
    for (const auto& attribute : element.attributes)
        control->SetAttribute(FromUtf8(attribute.first).c_str(),
                              FromUtf8(attribute.second).c_str());

    if (!element.children.empty()) {
        auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
        for (const LayoutElement& childElement : element.children) {
            if (!container)
                break; // children of a plain control have nowhere to go
            // A child of an unknown class gives null and is left out together with its subtree,
            // while its siblings are still built. Only an unknown root makes Create fail.
            CControlUI* child = Build(childElement);
            // The container owns the child once Add succeeds; a refused child would otherwise
            // leak, so it is deleted.
            if (child && !container->Add(child))
                delete child;
        }
    }
    return control;
}
