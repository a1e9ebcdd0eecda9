// The screenshot manager's window in this process, on a folder of the test's: the tiles' places,
// the buttons' images following the selection, and the main window's handle field.
#include "CPicManWnd.h"

#include "CButtonUI.h"
#include "CCheckBoxUI.h"
#include "CContainerUI.h"
#include "CLabelUI.h"
#include "CScrollBarUI.h"
#include "Files.h"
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

} // namespace

TEST(PicManWindow, TilesInRowsOfThreeAndButtonsThatFollowTheSelection)
{
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    TempFolder folder;
    for (WORD minute : {4, 1, 3, 2})
        ASSERT_TRUE(WriteAt(folder / (L"shot" + std::to_wstring(minute) + L".jpg"), minute));

    HWND slot = nullptr;
    auto* window = new OpenWindow(&slot);
    window->SetFolder(folder.Path());
    ASSERT_NE(nullptr,
              window->Create(nullptr, L"", kSkinnedDialogStyle, WS_EX_WINDOWEDGE, 0, 0, 0, 0));
    slot = window->GetHWND();
    window->ShowWindow(true, false);
    PumpPending();
    CPaintManagerUI& manager = window->Manager();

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
