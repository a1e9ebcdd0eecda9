/*
 * Runs the log against real files in a temporary folder and compares the bytes found there, which
 * covers stamps, line ends, code page conversion and writes from two threads. The fixture only
 * names the log folder; constructing a Log creates it, and the id given to Write chooses the file
 * inside it. The tests at the end cover EnsureDirectory, which makes a folder together with its
 * missing parents.
 */
#include "Files.h"
#include "Log.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Splits at CR LF alone, so a lone LF would stay inside its line. A closing line end adds no empty
// entry: "a\r\nb\r\n" and "a\r\nb" both give two lines.
std::vector<std::string> SplitCrLfLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size())
        lines.push_back(bytes.substr(start)); // an unterminated tail
    return lines;
}

// The members depend on their order: folder is built from temp, and interFile from folder.
class LogTest : public ::testing::Test {
  protected:
    TempFolder temp;
    std::wstring folder = temp / L"log";
    std::wstring interFile = folder + L"\\log_inter.log";
};

} // namespace

TEST_F(LogTest, ConstructionCreatesTheFolderAndTheFirstStampedWriteTheInterFile)
{
    Log log(folder);
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_EQ(log.Directory(), folder + L"\\");
    EXPECT_FALSE(FileExists(interFile));

    log.Write(LogInter, L"show wnd begin\n", true);

    const std::string bytes = ReadFileBytes(interFile);
    EXPECT_TRUE(std::regex_match(
        bytes, std::regex(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\]\tshow wnd begin\r\n)")))
        << bytes;
    EXPECT_FALSE(FileExists(folder + L"\\log_IPC.log"));
    EXPECT_FALSE(FileExists(folder + L"\\log_DLL.log"));
}

TEST_F(LogTest, UnstampedTextIsWrittenUnchangedAndWithoutLineEndGluesToTheNextRecord)
{
    Log log(folder);
    log.Write(LogInter, L"post begin", false);
    log.Write(LogInter, L" post end\n", false);
    // A line feed becomes CR LF inside the text as well as at its end.
    log.Write(LogInter, L"a\nb\n", false);
    EXPECT_EQ(ReadFileBytes(interFile), "post begin post end\r\na\r\nb\r\n");
}

TEST_F(LogTest, IdsOutsideTheTableWriteNothing)
{
    Log log(folder);
    for (int id : {5, -1, 3})
        log.Write(id, L"nothing\n", true);
    // Two valid ids follow, so the listing below must hold their files and nothing made by the ids
    // before.
    log.Write(LogIpc, L"ipc\n", false);
    log.Write(LogDll, L"dll\n", false);

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    std::vector<std::wstring> names;
    do {
        if (found.cFileName[0] != L'.')
            names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The search promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"log_DLL.log", L"log_IPC.log"}));
}

TEST_F(LogTest, TwoThreadsWritingAtOnceGiveWholeLines)
{
    Log log(folder);
    const int records = 300;
    // With lines this long, writes that cut into each other would leave a line mixing A and B or a
    // wrong line count; 2 x 300 records must give 600 lines.
    const std::wstring longA(3000, L'A');
    const std::wstring longB(3000, L'B');
    std::thread first([&] {
        for (int i = 0; i < records; ++i)
            log.Write(LogInter, longA + L"\n", true);
    });
    std::thread second([&] {
        for (int i = 0; i < records; ++i)
            log.Write(LogInter, longB + L"\n", true);
    });
    first.join();
    second.join();

    // The 19 characters are the stamp without its brackets, as in "2013-09-05 21:07:03".
    const std::regex whole(R"(\[[-0-9: ]{19}\]\t(A{3000}|B{3000}))");
    const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(interFile));
    ASSERT_EQ(lines.size(), 2u * records);
    for (const std::string& line : lines)
        ASSERT_TRUE(std::regex_match(line, whole)) << line.substr(0, 80);
}

TEST_F(LogTest, AFileDeletedWhileRunningIsMadeAgainByTheNextWrite)
{
    Log log(folder);
    log.Write(LogInter, L"one\n", false);
    // This works only if the log holds no handle between writes: one that was kept would block the
    // deletion or go on writing to the deleted file.
    ASSERT_TRUE(DeleteFileW(interFile.c_str()));
    log.Write(LogInter, L"two\n", false);
    EXPECT_EQ(ReadFileBytes(interFile), "two\r\n");
}

TEST_F(LogTest, TextIsWrittenInTheFileFunctionsCodePage)
{
    Log log(folder);
    // U+0E01 (Thai) exists in neither GBK nor the Western code pages.
    log.Write(LogInter, L"x\x0E01y\n", false);
    std::string expected = "x?y\r\n";
    // The second text has these GBK bytes only where the ANSI code page is 936, so other systems
    // skip it.
    if (GetACP() == 936) {
        log.Write(LogInter, L"\x6FC0\x6218\n", false); // 激战 in GBK
        expected += "\xBC\xA4\xD5\xBD\r\n";
    }
    EXPECT_EQ(ReadFileBytes(interFile), expected);
}

TEST_F(LogTest, AFolderThatCannotBeMadeLeavesALogThatWritesNothing)
{
    // A file stands where the parent folder would have to be, so the log folder cannot be made.
    // Neither the constructor nor Write may fail loudly over it, and the blocking file must keep
    // its content.
    ASSERT_TRUE(WriteFileBytes(temp / L"blocker", "file"));
    Log log(temp / L"blocker\\log");
    log.Write(LogInter, L"lost\n", true);
    EXPECT_FALSE(FolderExists(temp / L"blocker\\log"));
    EXPECT_EQ(ReadFileBytes(temp / L"blocker"), "file");
}

TEST_F(LogTest, TheDefaultFolderIsLogBesideTheExecutable)
{
    Log log;
    EXPECT_EQ(log.Directory(), TestProgramFolder() + L"\\log\\");
    EXPECT_TRUE(FolderExists(TestProgramFolder() + L"\\log"));
}

TEST(EnsureDirectory, CreatesEveryMissingLevel)
{
    TempFolder temp;
    const std::wstring deep = temp / L"a\\b\\c\\d";
    EXPECT_TRUE(EnsureDirectory(deep));
    EXPECT_TRUE(FolderExists(deep));
    EXPECT_TRUE(EnsureDirectory(deep)); // already there
}

TEST(EnsureDirectory, FailsWhenALevelIsAFile)
{
    TempFolder temp;
    ASSERT_TRUE(WriteFileBytes(temp / L"a", "x"));
    EXPECT_FALSE(EnsureDirectory(temp / L"a\\b\\c"));
    EXPECT_FALSE(FolderExists(temp / L"a\\b"));
}

TEST(EnsureDirectory, FailsOnAPathWithoutAnyExistingAncestor)
{
    // Relies on the test machine having no drive Q.
    EXPECT_FALSE(EnsureDirectory(L"Q:\\no\\such\\drive"));
    EXPECT_FALSE(EnsureDirectory(L""));
}
