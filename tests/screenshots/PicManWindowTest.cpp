// The screenshot manager's window in this process, on a folder of the test's: the tiles' places,
// the buttons' images following the selection, the main window's handle field, and what a folder
// with links and files that are no pictures shows.
#include "CPicManWnd.h"

#include "CButtonUI.h"
#include "CCheckBoxUI.h"
#include "CContainerUI.h"
#include "CLabelUI.h"
#include "CScrollBarUI.h"
#include "Files.h"
#include "FolderLink.h"
#include "ScreenshotTree.h"
#include "TempFolder.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

namespace {

// Reaches the window's controls.
class OpenWindow : public CPicManWnd {
  public:
    using CPicManWnd::CPicManWnd;
    CPaintManagerUI& Manager() { return m_PaintManager; }
};

bool WriteAt(const std::wstring& path, WORD minute)
{
    return WriteFileBytes(path, "not a picture") && SetLastWriteTime(path, 2019, 6, 1, 0, minute);
}

std::wstring Image(CPaintManagerUI& manager, const wchar_t* button)
{
    return static_cast<CButtonUI*>(manager.FindControl(button))->GetNormalImage();
}

// Creates and shows the window on `folder`; null when it could not be created.
OpenWindow* OpenOn(const std::wstring& folder, HWND& slot)
{
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    auto* window = new OpenWindow(&slot);
    window->SetFolder(folder);
    if (!window->Create(nullptr, L"", kSkinnedDialogStyle, WS_EX_WINDOWEDGE, 0, 0, 0, 0))
        return nullptr;
    slot = window->GetHWND();
    window->ShowWindow(true, false);
    return window;
}

// The tiles' thumbnails in row order.
std::vector<CCheckBoxUI*> Thumbnails(CPaintManagerUI& manager)
{
    std::vector<CCheckBoxUI*> thumbnails;
    auto* rows = static_cast<CContainerUI*>(manager.FindControl(L"picKuang"));
    for (int r = 0; rows && r < rows->GetCount(); ++r) {
        auto* row = static_cast<CContainerUI*>(rows->GetItemAt(r));
        for (int i = 1; i < row->GetCount(); i += 2)
            thumbnails.push_back(static_cast<CCheckBoxUI*>(row->GetItemAt(i)));
    }
    return thumbnails;
}

// The thumbnails once the listing has come from the worker.
std::vector<CCheckBoxUI*> WaitForTiles(CPaintManagerUI& manager, size_t count)
{
    std::vector<CCheckBoxUI*> thumbnails;
    PumpUntil(
        [&] {
            thumbnails = Thumbnails(manager);
            return thumbnails.size() >= count;
        },
        10000);
    return thumbnails;
}

} // namespace

TEST(PicManWindow, TilesInRowsOfThreeAndButtonsThatFollowTheSelection)
{
    TempFolder folder;
    for (WORD minute : {4, 1, 3, 2})
        ASSERT_TRUE(WriteAt(folder / (L"shot" + std::to_wstring(minute) + L".jpg"), minute));

    HWND slot = nullptr;
    OpenWindow* window = OpenOn(folder.Path(), slot);
    ASSERT_NE(nullptr, window);
    CPaintManagerUI& manager = window->Manager();
    // Listed on a worker: the window is there before its tiles.
    EXPECT_TRUE(Thumbnails(manager).empty());
    ASSERT_EQ(4u, WaitForTiles(manager, 4).size());

    auto* rows = static_cast<CContainerUI*>(manager.FindControl(L"picKuang"));
    ASSERT_NE(nullptr, rows);
    ASSERT_EQ(2, rows->GetCount());
    auto* first = static_cast<CContainerUI*>(rows->GetItemAt(0));
    auto* second = static_cast<CContainerUI*>(rows->GetItemAt(1));
    ASSERT_EQ(6, first->GetCount());
    ASSERT_EQ(2, second->GetCount());
    // Label then thumbnail, oldest first, at their places in the row.
    const wchar_t* names[] = {L"shot1.jpg", L"shot2.jpg", L"shot3.jpg"};
    for (int i = 0; i < 3; ++i) {
        auto* label = static_cast<CLabelUI*>(first->GetItemAt(2 * i));
        auto* thumbnail = static_cast<CCheckBoxUI*>(first->GetItemAt(2 * i + 1));
        EXPECT_EQ(names[i], label->GetText());
        EXPECT_EQ(222 * (i + 1) - 185, label->GetFloatPos().left);
        EXPECT_EQ(222 * (i + 1) - 210, thumbnail->GetFloatPos().left);
        EXPECT_EQ(10, thumbnail->GetFloatPos().top);
        EXPECT_EQ(folder / names[i], thumbnail->GetBkImage());
    }
    EXPECT_EQ(L"shot4.jpg", static_cast<CLabelUI*>(second->GetItemAt(0))->GetText());

    CScrollBarUI* bar = rows->GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(10, bar->GetFixedWidth());
    EXPECT_FALSE(bar->GetShowButton1());
    EXPECT_FALSE(bar->GetShowButton2());

    // The buttons light up while anything is selected.
    auto* tile2 = static_cast<CCheckBoxUI*>(first->GetItemAt(3));
    auto* tile4 = static_cast<CCheckBoxUI*>(second->GetItemAt(1));
    EXPECT_EQ(L"删除.png", Image(manager, L"shanchu"));
    tile2->SetCheck(true);
    PumpPending();
    EXPECT_EQ(L"删除亮起.png", Image(manager, L"shanchu"));
    EXPECT_EQ(L"复制亮起.png", Image(manager, L"fuzhi"));
    tile4->SetCheck(true);
    tile2->SetCheck(false);
    PumpPending();
    EXPECT_EQ(L"删除亮起.png", Image(manager, L"shanchu"));
    tile4->SetCheck(false);
    PumpPending();
    EXPECT_EQ(L"删除.png", Image(manager, L"shanchu"));
    EXPECT_EQ(L"复制.png", Image(manager, L"fuzhi"));

    // Opening again with the window open makes no second one.
    CPicManWnd::Open(&slot);
    EXPECT_EQ(window->GetHWND(), slot);
    EXPECT_EQ(1u, ThreadWindows(L"MessageWnd").size());

    // Gone: the object has cleared the field.
    DestroyWindow(slot);
    EXPECT_EQ(nullptr, slot);
}

TEST(PicManWindow, OnlyFilesUnderTheFolderAndOnlyPicturesFill)
{
    ScreenshotTree tree;
    ASSERT_TRUE(tree.made);
    const TempFolder& temp = tree.temp;
    const std::wstring &quill = tree.quill, &elsewhere = tree.elsewhere;
    const std::string picture = BitmapFile(64, 40, [](int, int) {
        return PixelColour{0xE0, 0x20, 0x20};
    });
    // Name, minute, bytes, whether its tile fills.
    const struct {
        const wchar_t* name;
        WORD minute;
        std::string bytes;
        bool filled;
    } files[] = {
        {L"first.bmp", 1, picture, true},
        {L"tiff.jpg", 2, TiffFile(64, 40, {0x20, 0x20, 0xE0}), false},
        {L"2014\\video.jpg", 3, std::string(50u << 20, '\0'), false},
        {L"2014\\second.bmp", 4, picture, true},
        {L"notes.txt", 5, "not a picture", false},
        {L"third.bmp", 6, picture, true},
    };
    for (const auto& file : files) {
        ASSERT_TRUE(WriteFileBytes(quill + L"\\" + file.name, file.bytes));
        ASSERT_TRUE(SetLastWriteTime(quill + L"\\" + file.name, 2019, 6, 1, 0, file.minute));
    }
    ASSERT_TRUE(WriteFileBytes(temp / L"beside.bmp", picture));
    ASSERT_TRUE(WriteFileBytes(elsewhere + L"\\outside.bmp", picture));
    // A loop back up to the folder's parent and a way out to another folder.
    FolderLink up(quill + L"\\up", temp.Path());
    FolderLink away(quill + L"\\2014\\away", elsewhere);
    ASSERT_TRUE(up.Made());
    ASSERT_TRUE(away.Made());

    HWND slot = nullptr;
    OpenWindow* window = OpenOn(quill, slot);
    ASSERT_NE(nullptr, window);
    CPaintManagerUI& manager = window->Manager();
    const std::vector<CCheckBoxUI*> thumbnails = WaitForTiles(manager, 6);
    ASSERT_EQ(6u, thumbnails.size());
    // Painted now: every tile asks the worker for its picture.
    UpdateWindow(slot);
    UiImageCache& images = manager.Images();
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (const auto& file : files)
                if (images.IsPending(quill + L"\\" + file.name))
                    return false;
            return true;
        },
        20000));
    for (size_t i = 0; i < thumbnails.size(); ++i) {
        const std::wstring path = quill + L"\\" + files[i].name;
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        EXPECT_EQ(path, thumbnails[i]->GetBkImage());
        EXPECT_EQ(files[i].filled, images.Get(path) != nullptr);
    }
    DestroyWindow(slot);
    EXPECT_EQ(nullptr, slot);
}
