/*
 * Tests how CMyFun digests files and lists an installation in LocalDate.ini, one line per file
 * with relative path, tab and MD5. Small trees with known digests fix the format, the GBK names
 * and the failure word. The last test builds a large tree and compares the manifest byte for byte
 * with one made by a plain recursive walk, so the order of the lines counts there. Folders are
 * passed with a trailing backslash throughout.
 */
#include "MyFun.h"

#include "Files.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

const char kEmptyMd5[] = "d41d8cd98f00b204e9800998ecf8427e";
const char kAbcMd5[] = "900150983cd24fb0d6963f7d28e17f72";
// 3 MiB + 1 bytes of "a": more than one digest chunk.
const char kLargeMd5[] = "9aa778d728a1108a6e8457026db5a877";
const std::string kLarge(3 * 1048576 + 1, 'a');

// Sorting makes the comparison independent of the order in which the file system lists names.
// Splitting at the line feed leaves the carriage return on each line, which is why expected lines
// end in "\r"; the final line feed adds no empty line.
std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line, '\n');)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

class LocalManifest : public testing::Test {
  protected:
    std::wstring Dir() const { return m_install.Path() + L"\\"; }
    TempFolder m_install;
    CMyFun m_fun;
};

} // namespace

TEST_F(LocalManifest, CalculateMd5WritesTheDigestOfEveryFileSize)
{
    ASSERT_TRUE(WriteFileBytes(Dir() + L"empty", ""));
    ASSERT_TRUE(WriteFileBytes(Dir() + L"abc", "abc"));
    ASSERT_TRUE(WriteFileBytes(Dir() + L"large", kLarge));
    // The returned text already ends in a line feed, whereas the manifest file has CR LF.
    EXPECT_EQ(m_fun.CalculateMd5(Dir() + L"empty"), std::string(kEmptyMd5) + "\n");
    EXPECT_EQ(m_fun.CalculateMd5(Dir() + L"abc"), std::string(kAbcMd5) + "\n");
    EXPECT_EQ(m_fun.CalculateMd5(Dir() + L"large"), std::string(kLargeMd5) + "\n");
}

TEST_F(LocalManifest, CalculateMd5WritesItsWordForAFileItCannotOpen)
{
    // A file that cannot be opened yields this word where the digest would be, with the same line
    // feed, so its manifest line keeps its shape.
    EXPECT_EQ(m_fun.CalculateMd5(Dir() + L"missing.dll"), "CalculateMd5Worry\n");

    ASSERT_TRUE(WriteFileBytes(Dir() + L"locked.dll", "abc"));
    // A share mode of zero makes every other attempt to open the file fail while this handle is
    // open.
    HANDLE locked = CreateFileW((Dir() + L"locked.dll").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_EQ(m_fun.CalculateMd5(Dir() + L"locked.dll"), "CalculateMd5Worry\n");
    CloseHandle(locked);
}

TEST_F(LocalManifest, ListsEveryFileBelowTheInstallationWithCrLf)
{
    ASSERT_TRUE(WriteFileBytes(Dir() + L"Updater.exe", "abc"));
    ASSERT_TRUE(WriteFileBytes(Dir() + L"empty.txt", ""));
    ASSERT_TRUE(CreateDirectoryW((Dir() + L"skin").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((Dir() + L"skin\\deep").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(Dir() + L"skin\\deep\\large.bin", kLarge));
    // A folder with extra attributes is walked like any other.
    ASSERT_TRUE(CreateDirectoryW((Dir() + L"hidden").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(Dir() + L"hidden\\a.txt", "abc"));
    ASSERT_TRUE(SetFileAttributesW((Dir() + L"hidden").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    // Chinese names are written in GBK; a Thai letter has no GBK form and becomes "?".
    ASSERT_TRUE(WriteFileBytes(Dir() + L"\u6fc0\u6218.txt", "abc"));
    ASSERT_TRUE(WriteFileBytes(Dir() + L"\u0e01.txt", "abc"));

    ASSERT_TRUE(m_fun.BuildLocalManifest(Dir()));
    // A read-only folder cannot be removed, so the attributes are cleared again for the clean-up.
    SetFileAttributesW((Dir() + L"hidden").c_str(), FILE_ATTRIBUTE_NORMAL);

    const std::string manifest = ReadFileBytes(Dir() + L"LocalDate.ini");
    // Equal counts, together with the "\r" at the end of each expected line, show that no line
    // feed stands alone.
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'),
              std::count(manifest.begin(), manifest.end(), '\r'));
    const std::string abc = std::string("\t") + kAbcMd5 + "\r";
    std::vector<std::string> expected = {
        "Updater.exe" + abc,
        std::string("empty.txt\t") + kEmptyMd5 + "\r",
        std::string("skin\\deep\\large.bin\t") + kLargeMd5 + "\r",
        "hidden\\a.txt" + abc,
        "\xbc\xa4\xd5\xbd.txt" + abc,
        "?.txt" + abc,
        // The manifest being written cannot be read for its own digest.
        "LocalDate.ini\tCalculateMd5Worry\r",
    };
    // Sorted like the actual lines, so the table above can be in any order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedLines(manifest), expected);
}

TEST_F(LocalManifest, FailsOnlyWhenTheManifestCannotBeWritten)
{
    // The folder does not exist, so LocalDate.ini cannot be created in it; a file that cannot be
    // digested, in contrast, is no failure.
    EXPECT_FALSE(m_fun.BuildLocalManifest(Dir() + L"no such folder\\"));
    // An empty installation still gets a manifest (holding its own line).
    ASSERT_TRUE(m_fun.BuildLocalManifest(Dir()));
    EXPECT_EQ(ReadFileBytes(Dir() + L"LocalDate.ini"), "LocalDate.ini\tCalculateMd5Worry\r\n");
}

TEST_F(LocalManifest, DeleteManifestFilesRemovesBothAndNothingElse)
{
    ASSERT_TRUE(WriteFileBytes(Dir() + L"LocalDate.ini", "x"));
    ASSERT_TRUE(WriteFileBytes(Dir() + L"UpDate.ini", "x"));
    // This name also starts with "Update", but it is not one of the two manifests and must
    // survive.
    ASSERT_TRUE(WriteFileBytes(Dir() + L"Update_Logo.txt", "x"));
    m_fun.DeleteManifestFiles(Dir());
    EXPECT_FALSE(FileExists(Dir() + L"LocalDate.ini"));
    EXPECT_FALSE(FileExists(Dir() + L"UpDate.ini"));
    EXPECT_TRUE(FileExists(Dir() + L"Update_Logo.txt"));
    m_fun.DeleteManifestFiles(Dir()); // nothing there: no harm
}

namespace {

// The lines one file after another would give: files in the order the folders are listed, a
// sub-folder's files where the sub-folder is listed.
std::string ManifestWalkedInOrder(CMyFun& fun, const std::wstring& folder, const std::wstring& root)
{
    // Serves as the reference for the order: it handles one file at a time and goes into a
    // sub-folder at the point where the listing names it. `root` stays the same through the
    // recursion so that paths remain relative to the installation; a folder that cannot be listed
    // adds nothing.
    std::string text;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return text;
    do {
        const std::wstring name = entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Following "." or ".." would walk the same folders again without end.
            if (name != L"." && name != L"..")
                text += ManifestWalkedInOrder(fun, folder + name + L"\\", root);
            continue;
        }
        std::wstring relative = (folder + name).substr(root.size());
        // Copying wide characters one by one into bytes is enough because the names in this test
        // are plain ASCII.
        text +=
            std::string(relative.begin(), relative.end()) + "\t" + fun.CalculateMd5(folder + name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return text;
}

} // namespace

TEST_F(LocalManifest, ManyFilesKeepTheirLinesInWalkingOrder)
{
    // Sizes around the digest chunk and nested folders, so that files finish out of order.
    std::string bytes;
    for (int i = 0; i < 240; ++i) {
        // File 7 goes to f1\d3\file7; those divisible by 3 stay one level higher, such as
        // f0\file6, so files and sub-folders are mixed in one listing. Creating a folder that
        // already exists just fails and changes nothing.
        const std::wstring folder = Dir() + L"f" + std::to_wstring(i % 6) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring deeper = folder + L"d" + std::to_wstring(i % 4) + L"\\";
        CreateDirectoryW(deeper.c_str(), nullptr);
        // The seven multiples of 37 below 240 get a little over or exactly 2 MiB; the others
        // follow i * 131, so file 7 has 917 bytes. Large files thus stand between small ones that
        // are finished much sooner.
        const size_t size = (i % 37 == 0) ? 1048576 * 2 + i : static_cast<size_t>(i * 131);
        bytes.assign(size, static_cast<char>('a' + i % 26));
        if (!bytes.empty())
            bytes[0] = static_cast<char>(i);
        const std::wstring name = L"file" + std::to_wstring(i);
        ASSERT_TRUE(WriteFileBytes((i % 3 ? deeper : folder) + name, bytes));
    }
    // The file must exist before the reference walk, or the walk would have no line for the
    // manifest itself.
    ASSERT_TRUE(WriteFileBytes(Dir() + L"LocalDate.ini", ""));
    // LocalDate.ini is open for writing while the manifest is built, so it gets the open failure.
    std::string expected = ManifestWalkedInOrder(m_fun, Dir(), Dir());
    // The walk could read the empty file and gave it a real digest; that whole line is looked up
    // and exchanged for the failure word.
    const std::string own = "LocalDate.ini\t" + m_fun.CalculateMd5(Dir() + L"LocalDate.ini");
    const auto at = expected.find(own);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, own.size(), "LocalDate.ini\tCalculateMd5Worry\n");
    std::string withCrLf;
    // CalculateMd5 ends its text with a bare line feed, which is widened here to the manifest's CR
    // LF.
    for (const char c : expected)
        withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    ASSERT_TRUE(m_fun.BuildLocalManifest(Dir()));
    // Compared without sorting: a line that is correct but in the wrong place fails the test.
    EXPECT_EQ(ReadFileBytes(Dir() + L"LocalDate.ini"), withCrLf);
}
