// The screenshot manager end to end under Wine and Xvfb: the companion lists a pictures folder of
// the test's own (named in "deploy.ini"), opened through the main window's message 0x40C, and the
// test reads and clicks its tiles, its boxes and the clipboard from outside.
#include "CompanionFixture.h"
#include "Files.h"
#include "FolderLink.h"
#include "MessageOnlyWindow.h"
#include "ScreenPixels.h"
#include "TempFolder.h"

#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

constexpr UINT kOpenScreenshots = 0x40C;

// Last-write times chosen by the test: minute `minute` of one day in 2014 (UTC, as stored).
bool SetWriteTime(const std::wstring& path, int minute)
{
    return SetLastWriteTime(path, 2014, 3, 7, 8, minute);
}

// One tile as a reader meets it: the label's text and the thumbnail's state and bounds.
struct SeenTile {
    std::wstring label;
    UiControlInfo thumbnail;
};

// What the clipboard holds as a dropped-files list: the raw block and the names the shell reads
// from it.
struct ClipboardFiles {
    std::string block;
    std::vector<std::wstring> names;
};

ClipboardFiles ReadClipboardFiles()
{
    ClipboardFiles files;
    if (!OpenClipboard(nullptr))
        return files;
    if (HANDLE data = GetClipboardData(CF_HDROP)) {
        if (const void* bytes = GlobalLock(data)) {
            files.block.assign(static_cast<const char*>(bytes), GlobalSize(data));
            GlobalUnlock(data);
        }
        HDROP drop = static_cast<HDROP>(data);
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            wchar_t name[MAX_PATH] = {};
            DragQueryFileW(drop, i, name, MAX_PATH);
            files.names.push_back(name);
        }
    }
    CloseClipboard();
    return files;
}

class ScreenshotsTest : public CompanionTest {
  protected:
    void SetUp() override
    {
        CompanionTest::SetUp();
        if (HasFatalFailure())
            return;
        // The companion's pictures folder is the test's; the screenshots are "Quill" below it.
        ASSERT_TRUE(WritePrivateProfileStringW(L"Deploy", L"PicturesFolder",
                                               pictures.Path().c_str(),
                                               (install / L"deploy.ini").c_str()));
        ASSERT_TRUE(CreateDirectoryW(quill.c_str(), nullptr));
    }

    // Writes a file below "Quill" with the last-write time of `minute`.
    void AddFile(const std::wstring& relative, int minute, const std::string& bytes)
    {
        const std::wstring path = quill + L"\\" + relative;
        const size_t cut = path.rfind(L'\\');
        CreateDirectoryW(path.substr(0, cut).c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        ASSERT_TRUE(SetWriteTime(path, minute));
    }
    // A small bitmap of one colour: a picture every decoder reads.
    void AddPicture(const std::wstring& relative, int minute)
    {
        AddFile(relative, minute, BitmapFile(64, 40, [](int, int) {
                    return PixelColour{0xE0, 0x20, 0x20};
                }));
    }

    // Opens the manager through the main window; its window once it shows its tiles' container.
    HWND Open()
    {
        PostMessageW(mainWindow, kOpenScreenshots, 0, 0);
        HWND found = nullptr;
        WaitUntil(
            [&] {
                found = ManagerWindow();
                return found != nullptr;
            },
            20000, 100);
        return found;
    }
    // The manager's window: the secondary window with "picKuang"; null when none shows.
    HWND ManagerWindow()
    {
        const std::vector<HWND> windows = ManagerWindows();
        return windows.empty() ? nullptr : windows.front();
    }
    std::vector<HWND> ManagerWindows()
    {
        std::vector<HWND> found;
        for (HWND window : ProcessWindows(orvane.Id(), L"MessageWnd")) {
            UiControlInfo kuang;
            if (UiProbe(window).Find(L"picKuang", kuang))
                found.push_back(window);
        }
        return found;
    }

    // Tiles in tree order (label, then its thumbnail), once no picture is still being decoded.
    std::vector<SeenTile> Tiles(HWND window)
    {
        std::vector<SeenTile> tiles;
        WaitUntil(
            [&] {
                tiles.clear();
                const std::vector<UiControlInfo> controls = UiProbe(window).Controls();
                bool busy = false;
                for (size_t i = 1; i < controls.size(); ++i)
                    if (controls[i].role == ROLE_SYSTEM_CHECKBUTTON &&
                        controls[i - 1].role == ROLE_SYSTEM_STATICTEXT) {
                        tiles.push_back(SeenTile{controls[i - 1].text, controls[i]});
                        busy = busy || (controls[i].state & STATE_SYSTEM_BUSY) != 0;
                    }
                return !busy;
            },
            20000, 100);
        return tiles;
    }

    // Labels grouped by rows (by the thumbnails' tops), top row first.
    static std::vector<std::vector<std::wstring>> Rows(const std::vector<SeenTile>& tiles)
    {
        std::map<LONG, std::vector<std::pair<LONG, std::wstring>>> byTop;
        for (const SeenTile& tile : tiles)
            byTop[tile.thumbnail.bounds.top].emplace_back(tile.thumbnail.bounds.left, tile.label);
        std::vector<std::vector<std::wstring>> rows;
        for (auto& row : byTop) {
            std::sort(row.second.begin(), row.second.end());
            rows.emplace_back();
            for (auto& cell : row.second)
                rows.back().push_back(cell.second);
        }
        return rows;
    }

    static void ClickTile(HWND window, const SeenTile& tile)
    {
        const POINT at = ClientCentre(window, tile.thumbnail.bounds);
        const LPARAM where = MAKELPARAM(at.x, at.y);
        PostMessageW(window, WM_MOUSEMOVE, 0, where);
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
        PostMessageW(window, WM_LBUTTONUP, 0, where);
    }
    static const SeenTile* TileNamed(const std::vector<SeenTile>& tiles, const std::wstring& label)
    {
        for (const SeenTile& tile : tiles)
            if (tile.label == label)
                return &tile;
        return nullptr;
    }

    // Pixels of a tile's thumbnail close to the colour `rgb`, as the screen shows them.
    static int PixelsNear(const SeenTile& tile, std::uint32_t rgb)
    {
        int count = 0;
        for (std::uint32_t pixel : ScreenPixels(tile.thumbnail.bounds))
            count += std::abs(RedOf(pixel) - RedOf(rgb)) < 24 &&
                     std::abs(GreenOf(pixel) - GreenOf(rgb)) < 24 &&
                     std::abs(BlueOf(pixel) - BlueOf(rgb)) < 24;
        return count;
    }
    bool WaitForChecked(HWND window, const std::wstring& label, bool checked)
    {
        return WaitUntil(
            [&] {
                const std::vector<SeenTile> now = Tiles(window);
                const SeenTile* tile = TileNamed(now, label);
                return tile && tile->thumbnail.Checked() == checked;
            },
            10000);
    }

    TempFolder pictures;
    const std::wstring quill = pictures / L"Quill";
};

TEST_F(ScreenshotsTest, TilesOldestFirstCopyDeleteAndOneWindow)
{
    // Seven pictures in two sub-folders; their times interleave the folders.
    AddPicture(L"2014\\gw003.bmp", 30);
    AddPicture(L"2014\\gw001.bmp", 10);
    AddPicture(L"2014\\gw006.bmp", 52);
    AddPicture(L"2014\\gw004.bmp", 41);
    AddPicture(L"截图\\gw002.bmp", 20);
    AddPicture(L"截图\\gw005.bmp", 50);
    AddPicture(L"截图\\gw007.bmp", 59);
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, WaitForMainWindow());

    HWND manager = Open();
    ASSERT_NE(nullptr, manager);
    std::vector<SeenTile> tiles = Tiles(manager);
    const std::vector<std::vector<std::wstring>> firstRows = {
        {L"2014\\gw001.bmp", L"截图\\gw002.bmp", L"2014\\gw003.bmp"},
        {L"2014\\gw004.bmp", L"截图\\gw005.bmp", L"2014\\gw006.bmp"},
        {L"截图\\gw007.bmp"}};
    EXPECT_EQ(firstRows, Rows(tiles));
    // 222 pixels from one tile to the next, 210 x 140 thumbnails.
    ASSERT_EQ(7u, tiles.size());
    EXPECT_EQ(222, tiles[1].thumbnail.bounds.left - tiles[0].thumbnail.bounds.left);
    EXPECT_EQ(210, tiles[0].thumbnail.bounds.right - tiles[0].thumbnail.bounds.left);
    EXPECT_EQ(140, tiles[0].thumbnail.bounds.bottom - tiles[0].thumbnail.bounds.top);

    // A second 0x40C with the main window on top: the same window comes to the front.
    SetWindowPos(mainWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsAbove(mainWindow, manager); }, 5000));
    PostMessageW(mainWindow, kOpenScreenshots, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(manager, mainWindow); }, 5000));
    EXPECT_EQ(std::vector<HWND>{manager}, ManagerWindows());

    // Closed with its button; the listing is read again when it opens the next time.
    ASSERT_TRUE(UiProbe(manager).Click(L"closebtn"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(manager); }, 10000));
    AddFile(L"2014\\Thumbs.db", 1, "not a picture");
    AddFile(L"截图\\thumbs.DB", 2, "not a picture");
    AddPicture(L"abcdefghijklmnopqr.bmp", 3);   // 22 characters
    AddPicture(L"abcdefghijklmnopqrs.bmp", 4);  // 23
    AddPicture(L"激战二截图激战二截图激战", 5); // twelve Chinese characters
    AddPicture(L"100%.bmp", 6);

    manager = Open();
    ASSERT_NE(nullptr, manager);
    tiles = Tiles(manager);
    std::vector<std::wstring> labels;
    for (const SeenTile& tile : tiles)
        labels.push_back(tile.label);
    const std::vector<std::wstring> expectedLabels = {L"截图\\thumbs.DB",
                                                      L"abcdefghijklmnopqr.bmp",
                                                      L"abcdefghijklmnopqrs.bm...",
                                                      L"激战二截图激战二截图激...",
                                                      L"100%.bmp",
                                                      L"2014\\gw001.bmp",
                                                      L"截图\\gw002.bmp",
                                                      L"2014\\gw003.bmp",
                                                      L"2014\\gw004.bmp",
                                                      L"截图\\gw005.bmp",
                                                      L"2014\\gw006.bmp",
                                                      L"截图\\gw007.bmp"};
    EXPECT_EQ(expectedLabels, labels);

    // Nothing selected: both buttons say so (delete asks first).
    ASSERT_TRUE(UiProbe(manager).Click(L"fuzhi"));
    SeenBox box = WaitForBox();
    EXPECT_EQ(L"提示", box.header);
    EXPECT_EQ(L"无选中图片", box.message);
    EXPECT_FALSE(box.cancelShown);
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    ASSERT_TRUE(UiProbe(manager).Click(L"shanchu"));
    box = WaitForBox();
    EXPECT_EQ(L"确认删除选中文件?", box.message);
    EXPECT_TRUE(box.cancelShown);
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    box = WaitForBox();
    EXPECT_EQ(L"无选中图片", box.message);
    ASSERT_TRUE(Answer(box, L"yesBtn"));

    // Copy two files, one with "%" in its name.
    const SeenTile* percent = TileNamed(tiles, L"100%.bmp");
    const SeenTile* chinese = TileNamed(tiles, L"激战二截图激战二截图激...");
    ASSERT_TRUE(percent && chinese);
    ClickTile(manager, *percent);
    ClickTile(manager, *chinese);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<SeenTile> now = Tiles(manager);
            return TileNamed(now, L"100%.bmp")->thumbnail.Checked() &&
                   TileNamed(now, L"激战二截图激战二截图激...")->thumbnail.Checked();
        },
        10000));
    ASSERT_TRUE(UiProbe(manager).Click(L"fuzhi"));
    box = WaitForBox();
    EXPECT_EQ(L"选中图片已复制到剪切板", box.message);
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    const std::wstring first = quill + L"\\100%.bmp";
    const std::wstring second = quill + L"\\激战二截图激战二截图激战";
    const ClipboardFiles copied = ReadClipboardFiles();
    // In path order, with wide names.
    EXPECT_EQ((std::vector<std::wstring>{first, second}), copied.names);
    EXPECT_EQ(std::string("\x14\0\0\0", 4) + std::string(12, '\0') + std::string("\1\0\0\0", 4),
              copied.block.substr(0, 20));

    // Delete the two after a first "cancel".
    ASSERT_TRUE(UiProbe(manager).Click(L"shanchu"));
    box = WaitForBox();
    EXPECT_EQ(L"确认删除选中文件?", box.message);
    ASSERT_TRUE(Answer(box, L"cancleBtn"));
    EXPECT_TRUE(FileExists(first));
    EXPECT_TRUE(FileExists(second));
    ASSERT_TRUE(UiProbe(manager).Click(L"shanchu"));
    box = WaitForBox();
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    ASSERT_TRUE(WaitUntil([&] { return Tiles(manager).size() == 10; }, 10000));
    EXPECT_FALSE(FileExists(first));
    EXPECT_FALSE(FileExists(second));
    EXPECT_TRUE(FileExists(quill + L"\\abcdefghijklmnopqr.bmp"));
    EXPECT_TRUE(FileExists(quill + L"\\2014\\Thumbs.db"));
    tiles = Tiles(manager);
    EXPECT_EQ(nullptr, TileNamed(tiles, L"100%.bmp"));
    EXPECT_EQ(L"截图\\thumbs.DB", tiles.front().label);
    EXPECT_EQ(4u, Rows(tiles).size());

    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(ScreenshotsTest, LinksNonPicturesWideNamesABusyClipboardAndTheChosenFilesDeleted)
{
    constexpr std::uint32_t kRed = 0xE02020, kGreen = 0x20E020;
    AddPicture(L"a.bmp", 1);
    AddFile(L"tiff.jpg", 2, TiffFile(64, 40, {0x20, 0xE0, 0x20}));
    AddPicture(L"한글.bmp", 3);
    AddFile(L"video.jpg", 4, std::string(50u << 20, 'v'));
    AddPicture(L"b.bmp", 5);
    // Beside the folder, and in a folder elsewhere; the folder links to both.
    const std::wstring elsewhere = pictures / L"elsewhere";
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(pictures / L"beside.bmp", "beside"));
    ASSERT_TRUE(WriteFileBytes(elsewhere + L"\\outside.bmp", "outside"));
    FolderLink up(quill + L"\\up", pictures.Path());
    FolderLink away(quill + L"\\away", elsewhere);
    ASSERT_TRUE(up.Made());
    ASSERT_TRUE(away.Made());
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, WaitForMainWindow());

    HWND manager = Open();
    ASSERT_NE(nullptr, manager);
    std::vector<SeenTile> tiles = Tiles(manager);
    std::vector<std::wstring> labels;
    for (const SeenTile& tile : tiles)
        labels.push_back(tile.label);
    EXPECT_EQ(
        (std::vector<std::wstring>{L"a.bmp", L"tiff.jpg", L"한글.bmp", L"video.jpg", L"b.bmp"}),
        labels);
    ASSERT_EQ(5u, tiles.size());
    // The first row as the screen shows it: pictures fill, the TIFF stays empty.
    const int thumbnailArea = 210 * 140;
    EXPECT_GT(PixelsNear(tiles[0], kRed), thumbnailArea / 2);
    EXPECT_EQ(0, PixelsNear(tiles[1], kGreen));
    EXPECT_EQ(0, PixelsNear(tiles[1], kRed));
    EXPECT_GT(PixelsNear(tiles[2], kRed), thumbnailArea / 2);

    // A name outside the Chinese code page reaches the clipboard as it is.
    const std::wstring korean = quill + L"\\한글.bmp";
    ClickTile(manager, *TileNamed(tiles, L"한글.bmp"));
    ASSERT_TRUE(WaitForChecked(manager, L"한글.bmp", true));
    ASSERT_TRUE(UiProbe(manager).Click(L"fuzhi"));
    SeenBox box = WaitForBox();
    EXPECT_EQ(L"选中图片已复制到剪切板", box.message);
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    EXPECT_EQ(std::vector<std::wstring>{korean}, ReadClipboardFiles().names);

    // Held open by a window of this process: the copy says it failed.
    MessageOnlyWindow holder([](UINT, WPARAM, LPARAM) { return std::nullopt; });
    ASSERT_TRUE(OpenClipboard(holder.Handle()));
    ASSERT_TRUE(UiProbe(manager).Click(L"fuzhi"));
    box = WaitForBox();
    EXPECT_EQ(L"复制到剪切板失败", box.message);
    CloseClipboard();
    ASSERT_TRUE(Answer(box, L"yesBtn"));

    // "b.bmp" clicked while the question is open: the manager takes no input then, and what was
    // selected when "shanchu" was clicked is what goes.
    ASSERT_TRUE(UiProbe(manager).Click(L"shanchu"));
    box = WaitForBox();
    EXPECT_EQ(L"确认删除选中文件?", box.message);
    EXPECT_FALSE(IsWindowEnabled(manager));
    ClickTile(manager, *TileNamed(tiles, L"b.bmp"));
    WaitForChecked(manager, L"b.bmp", true); // a click that came through would show here
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    ASSERT_TRUE(WaitUntil([&] { return Tiles(manager).size() == 4; }, 10000));
    EXPECT_TRUE(IsWindowEnabled(manager));
    EXPECT_FALSE(FileExists(korean));
    EXPECT_TRUE(FileExists(quill + L"\\b.bmp"));

    // Everything listed deleted: nothing outside the folder goes.
    tiles = Tiles(manager);
    for (const SeenTile& tile : tiles) {
        ClickTile(manager, tile);
        ASSERT_TRUE(WaitForChecked(manager, tile.label, true));
    }
    ASSERT_TRUE(UiProbe(manager).Click(L"shanchu"));
    box = WaitForBox();
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    ASSERT_TRUE(WaitUntil([&] { return Tiles(manager).empty(); }, 10000));
    EXPECT_FALSE(FileExists(quill + L"\\b.bmp"));
    EXPECT_TRUE(FileExists(pictures / L"beside.bmp"));
    EXPECT_TRUE(FileExists(elsewhere + L"\\outside.bmp"));
    EXPECT_TRUE(FolderExists(quill + L"\\away"));

    EXPECT_TRUE(ClosesCleanly());
}

} // namespace
