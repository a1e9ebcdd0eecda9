/*
 * Asks the user for the game folder and remembers whether a valid one was settled on.
 * EnsureGamePath opens the dialog only when the stored path is not valid; inside it, browsing
 * merely fills the text field, and confirming tries that text out on the shared Function object.
 * The outcome goes back as a result code, 1 for success, and into a file-wide flag that can be
 * asked for later.
 */
#include "CFindPathWnd.h"

#include "CControlUI.h"
#include "Function.h"

#include <shlobj.h>

namespace {

constexpr DWORD kTopLevelExStyle = WS_EX_WINDOWEDGE;

bool gamePathConfirmed = false;

// Frees what the shell hands out for a chosen folder.
struct ShellItemList {
    PIDLIST_ABSOLUTE items = nullptr;
    ~ShellItemList() { CoTaskMemFree(items); }
};

} // namespace

int CFindPathWnd::Run(Function& gamePath, HWND owner)
{
    CFindPathWnd chooser(gamePath);
    if (!chooser.Create(owner, kFindPathTitle, kSkinnedDialogStyle,
                        owner ? kOwnedDialogExStyle : kTopLevelExStyle, 0, 0, 0, 0))
        return 0;
    // The window object lives on this stack frame, so the result can still be read after the modal
    // loop has ended.
    chooser.CenterWindow();
    chooser.ShowModal();
    return chooser.Result();
}

void CFindPathWnd::InitWindow()
{
    if (m_gamePath.IsGamePathValid())
        if (CControlUI* path = m_PaintManager.FindControl(L"pathstr"))
            path->SetText(m_gamePath.GetGamePath().c_str());
}

void CFindPathWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender)
        return;
    const std::wstring name = msg.pSender->GetName();
    if (name == L"btnclose" || name == L"canlepath")
        Close();
    else if (name == L"find")
        BrowseForFolder();
    else if (name == L"surepath")
        ConfirmPath();
}

void CFindPathWnd::BrowseForFolder()
{
    BROWSEINFOW browse = {};
    browse.hwndOwner = m_hWnd;
    browse.lpszTitle = L"请选择源文件夹";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    ShellItemList chosen;
    chosen.items = SHBrowseForFolderW(&browse);
    // Null when the user cancels; the field then keeps its text.
    if (!chosen.items)
        return;
    wchar_t folder[MAX_PATH] = {};
    if (SHGetPathFromIDListW(chosen.items, folder))
        if (CControlUI* path = m_PaintManager.FindControl(L"pathstr"))
            path->SetText(folder);
}

void CFindPathWnd::ConfirmPath()
{
    CControlUI* path = m_PaintManager.FindControl(L"pathstr");
    if (!path)
        return;
    // The validity check looks only at the stored path, so the entry is stored first and the old
    // path is kept for putting back.
    m_previousPath = m_gamePath.GetGamePath();
    m_gamePath.SetGamePath(path->GetText());
    if (m_gamePath.IsGamePathValid()) {
        m_result = 1;
        Close();
        return;
    }
    m_gamePath.SetGamePath(m_previousPath);
    path->SetText(L"错误,请选择正确的游戏根目录路径");
}

int EnsureGamePath(Function& gamePath)
{
    if (gamePath.IsGamePathValid()) {
        gamePathConfirmed = true;
        return 1;
    }
    const int result = CFindPathWnd::Run(gamePath, nullptr);
    // Set from this outcome alone, so a dialog closed without success also clears an earlier
    // confirmation.
    gamePathConfirmed = result == 1;
    return result;
}

bool IsGamePathConfirmed()
{
    return gamePathConfirmed;
}
