// The listing of a screenshot folder and the file list on the clipboard, on a folder of the test's.
#include "ScreenshotFiles.h"

#include "Files.h"
#include "TempFolder.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

namespace {

bool WriteAt(const std::wstring& path, WORD minute, WORD second = 0)
{
    return WriteFileBytes(path, "x") && SetLastWriteTime(path, 2016, 11, 3, 23, minute, second);
}

} // namespace

TEST(ScanPictures, EveryFileBelowTheFolderByItsStoredTime)
{
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryW((folder / L"a").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((folder / L"a\\b").c_str(), nullptr));
    ASSERT_TRUE(WriteAt(folder / L"late.jpg", 59));
    ASSERT_TRUE(WriteAt(folder / L"a\\b\\deep.png", 1));
    ASSERT_TRUE(WriteAt(folder / L"a\\same1.jpg", 30, 5));
    ASSERT_TRUE(WriteAt(folder / L"same2.txt", 30, 5));
    ASSERT_TRUE(WriteAt(folder / L"a\\Thumbs.db", 2));
    ASSERT_TRUE(WriteAt(folder / L"a\\b\\THUMBS.db", 3));

    PictureList pictures;
    ScanPictures(folder.Path(), pictures); // without the trailing backslash
    std::vector<std::pair<std::wstring, std::wstring>> seen(pictures.begin(), pictures.end());
    ASSERT_EQ(5u, seen.size());
    // The stored (UTC) time as it is.
    EXPECT_EQ(L"2016-11-03 23:01:00", seen[0].first);
    EXPECT_EQ(folder / L"a\\b\\deep.png", seen[0].second);
    EXPECT_EQ(folder / L"a\\b\\THUMBS.db", seen[1].second);
    EXPECT_EQ(L"2016-11-03 23:30:05", seen[2].first);
    EXPECT_EQ(L"2016-11-03 23:30:05", seen[3].first);
    EXPECT_EQ(folder / L"late.jpg", seen[4].second);

    PictureList none;
    ScanPictures(folder / L"missing", none);
    EXPECT_TRUE(none.empty());
}

TEST(CopyFilesToClipboard, TheShellReadsTheListBack)
{
    const std::vector<std::wstring> paths = {L"C:\\Quill\\100%.jpg", L"C:\\Quill\\截图\\黑烟.png"};
    ASSERT_TRUE(CopyFilesToClipboard(paths));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HDROP drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_NE(nullptr, drop);
    std::vector<std::wstring> names;
    for (UINT i = 0, count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0); i < count; ++i) {
        wchar_t name[MAX_PATH] = {};
        DragQueryFileW(drop, i, name, MAX_PATH);
        names.push_back(name);
    }
    const auto* header = static_cast<const DROPFILES*>(GlobalLock(drop));
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(20u, header->pFiles);
    EXPECT_FALSE(header->fWide);
    GlobalUnlock(drop);
    CloseClipboard();
    EXPECT_EQ(paths, names);
}
