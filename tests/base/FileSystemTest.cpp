/*
 * Tests the file system helpers against real files and folders made in a TempFolder for each test.
 * Path queries run through a table of cases, whole-file writing is checked by reading the bytes
 * back, and the recursive listing is compared with an independent walk made through the Win32
 * search functions. Setup steps use ASSERT, since the later checks mean nothing without the files
 * they name.
 */
#include "FileSystem.h"
#include "Files.h"
#include "FolderLink.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> PathsOf(const std::vector<FileSystem::FoundFile>& files)
{
    std::vector<std::wstring> paths;
    for (const FileSystem::FoundFile& file : files)
        paths.push_back(file.path);
    return paths;
}

} // namespace

TEST(FileSystem, AnswersForWhatIsAtAPath)
{
    TempFolder temp;
    // The explicit length keeps the embedded zero byte; without it the string would end after "ab"
    // and the file would hold 2 bytes, not 5.
    ASSERT_TRUE(WriteFileBytes(temp / L"five.bin", std::string("ab\0cd", 5)));
    ASSERT_TRUE(WriteFileBytes(temp / L"empty.bin", ""));
    ASSERT_TRUE(CreateDirectoryW((temp / L"folder").c_str(), nullptr));
    struct Case {
        std::wstring name;
        bool exists, isFile, isFolder;
        // An absent size differs from a size of zero: empty.bin has 0, a folder or a missing path
        // has none.
        std::optional<std::uint64_t> size;
    };
    // The last case lacks its parent folder too, which Windows reports with a different error code
    // than a missing file in an existing folder.
    const Case cases[] = {
        {L"five.bin", true, true, false, 5},
        {L"empty.bin", true, true, false, 0},
        {L"folder", true, false, true, std::nullopt},
        {L"missing.bin", false, false, false, std::nullopt},
        {L"missing\\below.bin", false, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::wstring path = temp / c.name;
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(FileSystem::Exists(path), c.exists);
        EXPECT_EQ(FileSystem::IsFile(path), c.isFile);
        EXPECT_EQ(FileSystem::IsFolder(path), c.isFolder);
        EXPECT_EQ(FileSystem::FileSize(path), c.size);
    }
}

TEST(FileSystem, WriteWholeFileReplacesEverythingThatWasThere)
{
    TempFolder temp;
    const std::wstring path = temp / L"delete.bat";
    // Longer than the 5 bytes written next, so a write that does not cut the file would leave 995
    // old bytes behind.
    ASSERT_TRUE(WriteFileBytes(path, std::string(1000, 'x')));
    const std::string bytes("new\0\xff", 5);
    ASSERT_TRUE(FileSystem::WriteWholeFile(path, bytes));
    EXPECT_EQ(ReadFileBytes(path), bytes);

    // A reader that lets others write keeps its handle meanwhile.
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The reader shares reading and writing but not deletion, so the file must be rewritten in
    // place; deleting it or renaming another over it would be refused.
    EXPECT_TRUE(FileSystem::WriteWholeFile(path, ""));
    CloseHandle(reader);
    EXPECT_EQ(FileSystem::FileSize(path), 0u);

    EXPECT_FALSE(FileSystem::WriteWholeFile(temp / L"missing\\file.bin", "x"));
    EXPECT_FALSE(FileSystem::WriteWholeFile(temp.Path(), "x")); // a folder
}

TEST(FileSystem, FilesBelowListsEveryFileDepthFirstWithSizeAndTime)
{
    TempFolder temp;
    ASSERT_TRUE(CreateDirectoryW((temp / L"a").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((temp / L"a\\deeper").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((temp / L"empty").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(temp / L"a\\deeper\\one.txt", "1"));
    ASSERT_TRUE(WriteFileBytes(temp / L"a\\two.txt", "22"));
    ASSERT_TRUE(WriteFileBytes(temp / L"\u6fc0\u6218.txt", "333"));
    ASSERT_TRUE(SetLastWriteTime(temp / L"a\\two.txt", 2019, 3, 4, 5, 6, 7));

    const std::vector<FileSystem::FoundFile> files = FileSystem::FilesBelow(temp.Path());
    // The order within a folder is the file system's; each folder's files come where it is
    // listed, so the walk is compared with a listing made the same way.
    std::vector<std::wstring> expected;
    // A std::function lets the lambda call itself. A failed ASSERT inside leaves only the current
    // call, so the count of 3 checked afterwards catches a listing that broke off.
    const std::function<void(const std::wstring&)> list = [&](const std::wstring& folder) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        do {
            const std::wstring name = entry.cFileName;
            // A subfolder is walked at once, before the next entry of its parent. The entries "."
            // and ".." must be skipped, or the recursion would not end.
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                expected.push_back(folder + L"\\" + name);
            else if (name != L"." && name != L"..")
                list(folder + L"\\" + name);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    };
    list(temp.Path());
    // Guards against two empty lists comparing equal.
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(PathsOf(files), expected);
    for (const FileSystem::FoundFile& file : files) {
        SCOPED_TRACE(std::string(file.path.begin(), file.path.end()));
        EXPECT_EQ(file.size, FileSystem::FileSize(file.path));
        if (file.path == temp / L"a\\two.txt") {
            SYSTEMTIME written = {};
            ASSERT_TRUE(FileTimeToSystemTime(&file.lastWrite, &written));
            // Year and second stay the same under any whole-hour time zone shift, so these checks
            // show that the right time arrived, not which zone it is in.
            EXPECT_EQ(written.wYear, 2019);
            EXPECT_EQ(written.wSecond, 7);
        }
    }

    // A trailing backslash names the same folder; a missing folder has nothing below it.
    EXPECT_EQ(PathsOf(FileSystem::FilesBelow(temp.Path() + L"\\")), expected);
    EXPECT_TRUE(FileSystem::FilesBelow(temp / L"missing").empty());
    // With "\\*" appended, an empty path would name the root of the current drive, so it needs its
    // own answer.
    EXPECT_TRUE(FileSystem::FilesBelow(L"").empty());
    // A walk asked to stop lists nothing more.
    const std::atomic<bool> stopped{true};
    EXPECT_TRUE(FileSystem::FilesBelow(temp.Path(), &stopped).empty());
}

TEST(FileSystem, FilesBelowNeverEntersALinkedFolder)
{
    TempFolder temp;
    const std::wstring walked = temp / L"walked";
    const std::wstring elsewhere = temp / L"elsewhere";
    ASSERT_TRUE(CreateDirectoryW(walked.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(walked + L"\\own.txt", "own"));
    ASSERT_TRUE(WriteFileBytes(elsewhere + L"\\outside.txt", "outside"));
    // One link leads out of the walked tree, one back up into it (a cycle).
    FolderLink out(walked + L"\\out", elsewhere);
    FolderLink up(walked + L"\\up", temp.Path());
    ASSERT_TRUE(out.Made());
    ASSERT_TRUE(up.Made());
    // The links work: what lies behind them can be reached through them.
    ASSERT_TRUE(FileExists(walked + L"\\out\\outside.txt"));

    // One exact path rules out both outside.txt and a second own.txt found through the cycle.
    EXPECT_EQ(PathsOf(FileSystem::FilesBelow(walked)),
              std::vector<std::wstring>{walked + L"\\own.txt"});
}
