#include "CPicManWnd.h"

#include "CButtonUI.h"
#include "CCheckBoxUI.h"
#include "CContainerUI.h"
#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"
#include "CScrollBarUI.h"
#include "ScreenshotFiles.h"
#include "ShowMessageBox.h"

namespace {

constexpr wchar_t kTitle[] = L"提示";
constexpr wchar_t kNothingSelected[] = L"无选中图片";
// Kinds of ShowMessageBox: the normal box with yes only, and with yes and cancel.
constexpr int kNoticeBox = 5;
constexpr int kQuestionBox = 2;
constexpr DWORD kWindowEdge = WS_EX_WINDOWEDGE;
// File names read on the skin's dark background.
constexpr DWORD kLabelColour = 0xFFC9C1AF;

RECT ToRect(const TileRect& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

template <typename T> T* FindAs(CPaintManagerUI& manager, const wchar_t* name, const wchar_t* kind)
{
    CControlUI* control = manager.FindControl(name);
    return control ? static_cast<T*>(control->GetInterface(kind)) : nullptr;
}

} // namespace

CPicManWnd::CPicManWnd(HWND* slot) : m_slot(slot), m_folder(ScreenshotFolder()) {}

CPicManWnd::~CPicManWnd()
{
    if (m_slot)
        *m_slot = nullptr;
}

void CPicManWnd::Open(HWND* slot)
{
    if (*slot) {
        // One at a time: the open one comes to the front.
        if (IsIconic(*slot))
            ::ShowWindow(*slot, SW_RESTORE);
        BringWindowToTop(*slot);
        SetForegroundWindow(*slot);
        return;
    }
    auto* window = new CPicManWnd(slot);
    if (!window->Create(nullptr, L"", kSkinnedDialogStyle, kWindowEdge, 0, 0, 0, 0)) {
        window->m_slot = nullptr;
        delete window;
        return;
    }
    *slot = window->GetHWND();
    window->CenterWindow();
    window->ShowWindow(true, true);
}

void CPicManWnd::OnFinalMessage(HWND hWnd)
{
    CBaseWnd::OnFinalMessage(hWnd);
    delete this;
}

void CPicManWnd::InitWindow()
{
    m_rows = FindAs<CContainerUI>(m_PaintManager, L"picKuang", L"Container");
    if (auto* first =
            FindAs<CHorizontalLayoutUI>(m_PaintManager, L"TileLayoutUI1", L"HorizontalLayout"))
        m_rowTemplate.reset(static_cast<CHorizontalLayoutUI*>(first->Clone()));
    ScanPictures(m_folder, m_pictures);
    BuildTiles();
}

void CPicManWnd::BuildTiles()
{
    if (!m_rows)
        return;
    // Later rows are copies of the first row as it is now, before it holds tiles.
    CControlUI* first = m_PaintManager.FindControl(L"TileLayoutUI1");
    auto* row = first ? static_cast<CContainerUI*>(first->GetInterface(L"Container")) : nullptr;
    if (!row)
        return;
    std::unique_ptr<CControlUI> rowCopy(row->Clone());
    int position = 1;
    for (const auto& picture : m_pictures) {
        const std::wstring& path = picture.second;
        if (position > kTilesPerRow) {
            auto* next = static_cast<CContainerUI*>(rowCopy->Clone());
            m_rows->Add(next);
            row = next;
            position = 1;
        }
        auto* thumbnail = new CCheckBoxUI;
        auto* label = new CLabelUI;
        row->Add(label);
        row->Add(thumbnail);
        label->SetFloat(true);
        label->SetPos(ToRect(LabelRect(position)));
        label->SetText(LabelText(m_folder, path).c_str());
        label->SetTextColor(kLabelColour);
        thumbnail->SetFloat(true);
        thumbnail->SetPos(ToRect(ThumbnailRect(position)));
        thumbnail->SetBkImage(path.c_str());
        thumbnail->SetSelectedImage(L"picSignal.png");
        m_tiles[path] = Tile{thumbnail, label};
        ++position;
    }
    StyleScrollBar();
}

void CPicManWnd::StyleScrollBar()
{
    CScrollBarUI* bar = m_rows->GetVerticalScrollBar();
    if (!bar)
        return;
    bar->SetBkNormalImage(L"");
    bar->SetBkHotImage(L"");
    bar->SetBkPushedImage(L"");
    bar->SetThumbNormalImage(L"滚动条1.png");
    bar->SetThumbHotImage(L"滚动条1.png");
    bar->SetThumbPushedImage(L"滚动条1.png");
    bar->SetShowButton1(false);
    bar->SetShowButton2(false);
    bar->SetFixedWidth(10);
}

std::vector<std::wstring> CPicManWnd::SelectedFiles() const
{
    std::vector<std::wstring> selected;
    for (const auto& tile : m_tiles)
        if (tile.second.thumbnail->GetCheck())
            selected.push_back(tile.first);
    return selected;
}

void CPicManWnd::ShowSelectionOnButtons()
{
    const bool any = !SelectedFiles().empty();
    if (auto* erase = FindAs<CButtonUI>(m_PaintManager, L"shanchu", L"Button"))
        erase->SetNormalImage(any ? L"删除亮起.png" : L"删除.png");
    if (auto* copy = FindAs<CButtonUI>(m_PaintManager, L"fuzhi", L"Button"))
        copy->SetNormalImage(any ? L"复制亮起.png" : L"复制.png");
}

void CPicManWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
        ShowSelectionOnButtons();
        return;
    }
    if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender)
        return;
    const CDuiString name = msg.pSender->GetName();
    if (name == L"closebtn")
        Close();
    else if (name == L"fuzhi")
        CopySelected();
    else if (name == L"shanchu")
        DeleteSelected();
}

void CPicManWnd::CopySelected()
{
    const std::vector<std::wstring> selected = SelectedFiles();
    if (selected.empty()) {
        ShowMessageBox(kTitle, kNothingSelected, kNoticeBox);
        return;
    }
    ShowMessageBox(kTitle,
                   CopyFilesToClipboard(selected) ? L"选中图片已复制到剪切板" : L"复制到剪切板失败",
                   kNoticeBox);
}

void CPicManWnd::DeleteSelected()
{
    const LifeToken life = m_life.Token();
    const int answer = ShowMessageBox(kTitle, L"确认删除选中文件?", kQuestionBox);
    if (!life.Alive() || answer != 1)
        return;
    // Read after the question: the selection may have changed while it was open.
    const std::vector<std::wstring> selected = SelectedFiles();
    if (selected.empty()) {
        ShowMessageBox(kTitle, kNothingSelected, kNoticeBox);
        return;
    }
    for (const std::wstring& path : selected)
        DeleteFileW(path.c_str()); // a file that cannot go stays, without a word
    m_rows->RemoveAll();
    m_pictures.clear();
    m_tiles.clear();
    if (m_rowTemplate)
        m_rows->Add(m_rowTemplate->Clone());
    ScanPictures(m_folder, m_pictures);
    BuildTiles();
    ShowSelectionOnButtons();
}
