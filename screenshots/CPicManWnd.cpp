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
    StartScan();
}

void CPicManWnd::StartScan()
{
    // The scan before has posted its listing already: a new one follows a delete, which needs
    // tiles, and the tiles are cleared until the new listing comes. The wait is for its return.
    if (m_scanner.Running())
        m_scanner.Join();
    const int scan = ++m_scansStarted;
    m_scanner.Start("screenshot scan", [this, queue = m_PaintManager.Queue(), folder = m_folder,
                                        scan](StopSignal& stop) {
        PictureList pictures;
        // Closing the window ends a long walk at once.
        ScanPictures(folder, pictures, &stop.Flag());
        if (stop.Requested())
            return;
        // Runs on the window's thread while the window exists; the queue drops it
        // afterwards.
        queue->Post([this, scan, pictures = std::move(pictures)]() mutable {
            ShowPictures(scan, std::move(pictures));
        });
    });
}

void CPicManWnd::ShowPictures(int scan, PictureList pictures)
{
    if (scan != m_scansStarted)
        return;
    m_pictures = std::move(pictures);
    BuildTiles();
    ShowSelectionOnButtons();
}

void CPicManWnd::ClearTiles()
{
    m_rows->RemoveAll();
    m_pictures.clear();
    m_tiles.clear();
    if (m_rowTemplate)
        m_rows->Add(m_rowTemplate->Clone());
    ShowSelectionOnButtons();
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
        ShowMessageBox(kTitle, kNothingSelected, kNoticeBox, m_hWnd);
        return;
    }
    ShowMessageBox(kTitle,
                   CopyFilesToClipboard(m_hWnd, selected) ? L"选中图片已复制到剪切板"
                                                          : L"复制到剪切板失败",
                   kNoticeBox, m_hWnd);
}

void CPicManWnd::DeleteSelected()
{
    // What was chosen when the player asked is what goes; the question is modal besides, so the
    // tiles take no clicks while it is open.
    const std::vector<std::wstring> selected = SelectedFiles();
    const LifeToken life = m_life.Token();
    const int answer = ShowMessageBox(kTitle, L"确认删除选中文件?", kQuestionBox, m_hWnd);
    if (!life.Alive() || answer != 1)
        return;
    if (selected.empty()) {
        ShowMessageBox(kTitle, kNothingSelected, kNoticeBox, m_hWnd);
        return;
    }
    for (const std::wstring& path : selected)
        DeleteScreenshot(m_folder, path); // a file that cannot go stays, without a word
    ClearTiles();
    StartScan();
}
