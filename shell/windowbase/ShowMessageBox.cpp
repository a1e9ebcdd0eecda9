/*
 * Runs one message box from creation to answer. The kind selects a concrete class, the window is
 * created with its texts and centred, and ShowModal holds the caller until it closes. An unknown
 * kind and a failed creation both return 0, the same value as a box closed without a button.
 */
#include "ShowMessageBox.h"

#include "CMessageBoxWndBig.h"
#include "CMessageBoxWndNormal.h"
#include "CMessageNoCnlBoxWndBig.h"
#include "CMessageNoCnlBoxWndNormal.h"

#include <memory>

namespace {

std::unique_ptr<CMessageWnd> MakeBox(int kind)
{
    switch (kind) {
    case 1:
        return std::make_unique<CMessageBoxWndBig>();
    case 2:
    case 3:
        return std::make_unique<CMessageBoxWndNormal>();
    case 4:
        return std::make_unique<CMessageNoCnlBoxWndBig>();
    case 5:
    case 6:
        return std::make_unique<CMessageNoCnlBoxWndNormal>();
    default:
        return nullptr;
    }
}

} // namespace

int ShowMessageBox(const wchar_t* title, const wchar_t* message, int kind, HWND owner)
{
    std::unique_ptr<CMessageWnd> box = MakeBox(kind);
    if (!box)
        return 0;
    // Without an owner the box disables nothing. Size 0: the layout gives it.
    if (!box->CreateWithText(owner, L"", kSkinnedDialogStyle, kOwnedDialogExStyle, 0, 0, 0, 0,
                             nullptr, title, message))
        return 0;
    box->CenterWindow();
    box->ShowModal();
    // `box` still owns the object, so the result can be read after the window has closed.
    return box->GetResult();
}
