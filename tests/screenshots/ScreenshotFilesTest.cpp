// The listing of a screenshot folder and the file list on the clipboard, on a folder of the test's.
#include "ScreenshotFiles.h"

#include "Files.h"
#include "FolderLink.h"
#include "MessageOnlyWindow.h"
#include "ScreenshotTree.h"
#include "TempFolder.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Every file is written on the same day and in the same hour, so minute and second alone decide
// its place in a listing: minute 1 reads back as "2016-11-03 23:01:00". The content is one byte,
// because the tests look at names and times, not at pictures.
bool WriteAt(const std::wstring& path, WORD minute, WORD second = 0)
{
    return WriteFileBytes(path, "x") && SetLastWriteTime(path, 2016, 11, 3, 23, minute, second);
}

// The names the shell reads from the dropped-files list on the clipboard, and the list's wide
// names flag.
struct ClipboardFiles {
    std::vector<std::wstring> names;
    bool wide = false;
};

// Returns an empty result when the clipboard cannot be opened, so a caller that expects names
// fails in its own comparison.
ClipboardFiles ReadClipboardFiles()
{
    ClipboardFiles files;
    if (!OpenClipboard(nullptr))
        return files;
    if (HDROP drop = static_cast<HDROP>(GetClipboardData(CF_HDROP))) {
        // The index 0xFFFFFFFF asks DragQueryFileW for the number of names instead of one of them.
        for (UINT i = 0, count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0); i < count; ++i) {
            wchar_t name[MAX_PATH] = {};
            DragQueryFileW(drop, i, name, MAX_PATH);
            files.names.push_back(name);
        }
        // The dropped-files handle is a global memory block that starts with a DROPFILES header.
        // It still belongs to the clipboard, so it is unlocked here but not freed.
        if (const auto* header = static_cast<const DROPFILES*>(GlobalLock(drop))) {
            files.wide = header->fWide != FALSE;
            GlobalUnlock(drop);
        }
    }
    CloseClipboard();
    return files;
}

// Another window of another thread holds the clipboard open while the owner lives.
class ClipboardHolder {
  public:
    // Returns only after the thread has tried to open the clipboard, so Holding() already has its
    // final answer when the first caller asks.
    ClipboardHolder()
        : m_thread([this] {
              // The window lives on the thread that opens the clipboard and outlasts
              // CloseClipboard below, because it is a local of the whole thread function.
              MessageOnlyWindow window([](UINT, WPARAM, LPARAM) { return std::nullopt; });
              const bool opened = OpenClipboard(window.Handle()) != FALSE;
              std::unique_lock<std::mutex> lock(m_lock);
              m_state = opened ? State::Holding : State::Failed;
              m_changed.notify_all();
              // The lock is held from the change of m_state until this wait gives it up, so the
              // destructor cannot slip in Releasing unnoticed between the two. The predicate also
              // covers spurious wake-ups.
              m_changed.wait(lock, [this] { return m_state == State::Releasing; });
              if (opened)
                  CloseClipboard();
          })
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_state != State::Starting; });
    }
    // The join matters as much as the signal: once it returns, the thread has closed the clipboard
    // and the next OpenClipboard in the test can succeed.
    ~ClipboardHolder()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_state = State::Releasing;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    bool Holding()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_state == State::Holding;
    }

  private:
    // Starting goes to Holding or Failed, and either goes to Releasing. A thread that failed waits
    // for Releasing too, so the destructor treats both alike.
    enum class State { Starting, Holding, Failed, Releasing };
    std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state = State::Starting;
    std::thread m_thread; // last: started once the rest is ready
};

} // namespace

// Six files are written and five are expected: "Thumbs.db" is left out, while "THUMBS.db" stays,
// so the name is compared with case. The order by time is deep.png (minute 1), THUMBS.db (3), the
// two files of 30:05, then late.jpg (59).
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
    // Two files share this time and both must be kept. Their order between themselves is not fixed
    // here, so the times are compared and not the paths.
    EXPECT_EQ(L"2016-11-03 23:30:05", seen[2].first);
    EXPECT_EQ(L"2016-11-03 23:30:05", seen[3].first);
    EXPECT_EQ(folder / L"late.jpg", seen[4].second);

    PictureList none;
    ScanPictures(folder / L"missing", none);
    EXPECT_TRUE(none.empty());
}

TEST(DeleteScreenshot, NothingOutsideTheFolderGoesEvenWhenAFolderBecameALink)
{
    ScreenshotTree tree;
    ASSERT_TRUE(tree.made);
    const TempFolder& temp = tree.temp;
    const std::wstring &quill = tree.quill, &elsewhere = tree.elsewhere;
    ASSERT_TRUE(WriteAt(quill + L"\\2014\\a.jpg", 1));
    ASSERT_TRUE(WriteAt(quill + L"\\b.jpg", 1));
    ASSERT_TRUE(WriteAt(elsewhere + L"\\a.jpg", 2));
    ASSERT_TRUE(WriteAt(temp / L"c.jpg", 2));

    // A path that leaves the folder, by name or by climbing.
    EXPECT_FALSE(DeleteScreenshot(quill, temp / L"c.jpg"));
    // This path starts with the folder's own path yet names c.jpg beside it, so comparing the
    // beginnings alone would let it through.
    EXPECT_FALSE(DeleteScreenshot(quill, quill + L"\\..\\c.jpg"));
    EXPECT_TRUE(FileExists(temp / L"c.jpg"));

    // Listed, then the sub-folder is swapped for a link to a folder holding a file of that name.
    PictureList pictures;
    ScanPictures(quill, pictures);
    ASSERT_EQ(2u, pictures.size());
    // Renaming the sub-folder frees its name for the link. The listed path of 2014\a.jpg now leads
    // to elsewhere\a.jpg, which must survive.
    ASSERT_TRUE(MoveFileW((quill + L"\\2014").c_str(), (temp / L"2014-moved").c_str()));
    FolderLink swapped(quill + L"\\2014", elsewhere);
    ASSERT_TRUE(swapped.Made());
    for (const auto& picture : pictures)
        DeleteScreenshot(quill, picture.second);
    EXPECT_TRUE(FileExists(elsewhere + L"\\a.jpg"));
    // The ordinary file of the same listing does go, which shows that the link was refused and not
    // the whole list.
    EXPECT_FALSE(FileExists(quill + L"\\b.jpg"));
    EXPECT_FALSE(DeleteScreenshot(quill, quill + L"\\missing.jpg"));
}

// The paths need not exist: the list carries names only, and they must come back in the same
// order.
TEST(CopyFilesToClipboard, TheShellReadsEveryNameBackAsItIs)
{
    MessageOnlyWindow owner([](UINT, WPARAM, LPARAM) { return std::nullopt; });
    // "%", Chinese, and Korean, which the Chinese code page cannot hold.
    const std::vector<std::wstring> paths = {L"C:\\Quill\\100%.jpg", L"C:\\Quill\\截图\\黑烟.png",
                                             L"C:\\Quill\\한글.png"};
    ASSERT_TRUE(CopyFilesToClipboard(owner.Handle(), paths));
    const ClipboardFiles copied = ReadClipboardFiles();
    EXPECT_EQ(paths, copied.names);
    EXPECT_TRUE(copied.wide);
}

TEST(CopyFilesToClipboard, AClipboardHeldByAnotherWindowTakesNothing)
{
    MessageOnlyWindow owner([](UINT, WPARAM, LPARAM) { return std::nullopt; });
    ASSERT_TRUE(CopyFilesToClipboard(owner.Handle(), {L"C:\\Quill\\before.jpg"}));
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Holding());
        EXPECT_FALSE(CopyFilesToClipboard(owner.Handle(), {L"C:\\Quill\\during.jpg"}));
    }
    // Read after the holder's scope has ended, since reading needs to open the clipboard as well.
    // The earlier list must still be there: the failed copy may not empty it.
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\Quill\\before.jpg"}, ReadClipboardFiles().names);
}
