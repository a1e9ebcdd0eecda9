/*
 * Tests the batch that CMyFun writes to delete.bat and starts with RunHidden. The first tests
 * compare its bytes or look for the rename line, which shows whether the replacing or the plain
 * form was chosen. The later ones really run it, with OrvaneDouble.exe standing in for Orvane.exe,
 * and follow its progress through files: delete.bat disappears when the batch is done, and
 * started.txt appears once the program has run.
 */
#include "MyFun.h"

#include "Files.h"
#include "Process.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// The batch runs on its own; give it time for its one-second waits and the command interpreter.
bool WaitUntilGone(const std::wstring& path, DWORD timeoutMs)
{
    // The file is looked for before the clock is read, so one that vanishes during the last sleep
    // still counts as gone.
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (FileExists(path)) {
        if (GetTickCount64() > end)
            return false;
        Sleep(100);
    }
    return true;
}

// The one-second wait, as the batch says it.
const std::string kWait = "if exist \"%SystemRoot%\\System32\\choice.exe\" "
                          "(\"%SystemRoot%\\System32\\choice.exe\" /t 1 /d y >nul) "
                          "else (choice /t 1 /d y >nul)\r\n";

const wchar_t kNewMd5[] = L"22af645d1859cb5ca6da0c484f1f37ea";        // of "new"
const wchar_t kNewUpdaterMd5[] = L"0e3348f07d015142f46e9df55a606bd6"; // of "new updater"

std::string Ansi(const std::wstring& text)
{
    // A length of -1 makes the conversion include the terminating null. The size therefore counts
    // it, and pop_back takes it off again; empty text gives size 1 and an empty result.
    int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();
    return bytes;
}

class DeleteBat : public testing::Test {
  protected:
    // An installation folder below the temporary folder, named `name`.
    std::wstring Install(const std::wstring& name)
    {
        const std::wstring folder = m_temp / name;
        // A fatal ASSERT can only be used in a function that returns void, so a failure here is
        // recorded and the test goes on.
        EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        // The trailing backslash is part of the folder's form throughout: file names are appended
        // to it directly.
        return folder + L"\\";
    }
    TempFolder m_temp;
    CMyFun m_fun;
};

} // namespace

TEST_F(DeleteBat, PlainFormInTheAnsiCodePage)
{
    const std::wstring dir = Install(L"\u6fc0\u6218");
    ASSERT_TRUE(m_fun.WriteDeleteBat(dir, L""));
    // The four bytes are the GBK form of the two characters in the folder name, so the expectation
    // fits code page 936.
    const std::string d = Ansi(m_temp.Path()) + "\\\xbc\xa4\xd5\xbd\\";
    EXPECT_EQ(ReadFileBytes(dir + L"delete.bat"), ":try\r\n" + kWait + "start \"\" \"" + d +
                                                      "Orvane.exe\"\r\n"
                                                      "del \"" +
                                                      d + "delete.bat\"\r\n");
}

TEST_F(DeleteBat, ReplacingFormWhenANewUpdaterWaits)
{
    const std::wstring dir = Install(L"game");
    // An older, unrelated batch is already there. The exact comparison below fails if the new text
    // is appended to it or if a tail of it survives.
    ASSERT_TRUE(WriteFileBytes(dir + L"delete.bat", std::string(1000, 'x')));
    ASSERT_TRUE(WriteFileBytes(dir + L"Updater.exe.tmp", "new"));
    ASSERT_TRUE(m_fun.WriteDeleteBat(dir, kNewMd5));
    const std::string d = Ansi(dir);
    // The rename line uses bare names, because the command takes no path for the new name; the
    // batch therefore has to run with its own folder as the current one.
    EXPECT_EQ(ReadFileBytes(dir + L"delete.bat"), ":try\r\n" + kWait + "del \"" + d +
                                                      "Updater.exe\"\r\n"
                                                      "if exist \"" +
                                                      d +
                                                      "Updater.exe\" goto :try\r\n"
                                                      "rename Updater.exe.tmp Updater.exe\r\n"
                                                      "start \"\" \"" +
                                                      d +
                                                      "Orvane.exe\"\r\n"
                                                      "del \"" +
                                                      d + "delete.bat\"\r\n");
}

TEST_F(DeleteBat, OnlyANewUpdaterWithThePublishedDigestIsSwappedIn)
{
    const std::wstring dir = Install(L"game");
    // The updater is swapped only if Updater.exe.tmp exists and its digest equals the published
    // one, in either letter case. "ne" stands for a download cut short: its digest is not that of
    // "new", so the plain form is written.
    const struct {
        const char* what;
        const char* temporary; // nullptr: none
        const wchar_t* md5;    // published for "Updater.exe"; empty: not on the plan
        bool replacing;
    } cases[] = {
        {"complete new updater", "new", kNewMd5, true},
        {"published digest in upper case", "new", L"22AF645D1859CB5CA6DA0C484F1F37EA", true},
        {"partial new updater", "ne", kNewMd5, false},
        {"updater not on the plan", "new", L"", false},
        {"no new updater", nullptr, kNewMd5, false},
    };
    for (const auto& c : cases) {
        // All cases share one folder; without this, the case with no new updater would find the
        // file of the case before it.
        DeleteFileW((dir + L"Updater.exe.tmp").c_str());
        if (c.temporary)
            ASSERT_TRUE(WriteFileBytes(dir + L"Updater.exe.tmp", c.temporary));
        ASSERT_TRUE(m_fun.WriteDeleteBat(dir, c.md5));
        // Of the two forms, only the replacing one has a rename line, so its presence tells which
        // was written.
        const bool replacing =
            ReadFileBytes(dir + L"delete.bat").find("rename Updater.exe.tmp") != std::string::npos;
        EXPECT_EQ(replacing, c.replacing) << c.what;
    }
}

TEST_F(DeleteBat, RunsHiddenSwapsTheUpdaterStartsTheProgramAndDeletesItself)
{
    // Characters the command interpreter treats specially must not break the paths.
    for (const wchar_t* name : {L"plain", L"100% & ^up \u6fc0\u6218"}) {
        // The second name holds a percent sign, an ampersand and a caret, along with Chinese
        // characters that must survive the way through the ANSI code page.
        const std::wstring dir = Install(name);
        ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"\\OrvaneDouble.exe").c_str(),
                              (dir + L"Orvane.exe").c_str(), FALSE));
        ASSERT_TRUE(WriteFileBytes(dir + L"Updater.exe", "old updater"));
        ASSERT_TRUE(WriteFileBytes(dir + L"Updater.exe.tmp", "new updater"));
        // The digest is that of "new updater", the content just written, so the replacing form is
        // chosen.
        ASSERT_TRUE(m_fun.WriteDeleteBat(dir, kNewUpdaterMd5));

        ASSERT_TRUE(m_fun.RunHidden(dir + L"delete.bat"));
        // RunHidden does not wait for the batch to end. Deleting itself is the batch's last line,
        // so once the file is gone the swap is done and can be checked.
        ASSERT_TRUE(WaitUntilGone(dir + L"delete.bat", 60000)) << testing::PrintToString(dir);
        EXPECT_EQ(ReadFileBytes(dir + L"Updater.exe"), "new updater");
        EXPECT_FALSE(FileExists(dir + L"Updater.exe.tmp"));
        // The program is started without waiting; its record may lag the batch's end a little.
        const ULONGLONG end = GetTickCount64() + 30000;
        while (!FileExists(dir + L"started.txt") && GetTickCount64() < end)
            Sleep(100);
        const std::string record = ReadFileBytes(dir + L"started.txt");
        // The record holds UTF-16 text but is read as bytes, so its length is halved to count
        // characters. It names the current folder without the trailing backslash, which substr
        // therefore takes off `dir`.
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(record.data()),
                               record.size() / sizeof(wchar_t)),
                  L"started in " + dir.substr(0, dir.size() - 1) + L"\r\n");
    }
}

TEST_F(DeleteBat, PlainFormStartsTheProgramWithoutTouchingTheUpdater)
{
    const std::wstring dir = Install(L"plain & simple");
    ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"\\OrvaneDouble.exe").c_str(),
                          (dir + L"Orvane.exe").c_str(), FALSE));
    ASSERT_TRUE(WriteFileBytes(dir + L"Updater.exe", "updater"));
    // With no digest the plain form is written, which has no del or rename line for the updater;
    // its content must still be the same at the end.
    ASSERT_TRUE(m_fun.WriteDeleteBat(dir, L""));
    ASSERT_TRUE(m_fun.RunHidden(dir + L"delete.bat"));
    ASSERT_TRUE(WaitUntilGone(dir + L"delete.bat", 60000));
    const ULONGLONG end = GetTickCount64() + 30000;
    while (!FileExists(dir + L"started.txt") && GetTickCount64() < end)
        Sleep(100);
    EXPECT_TRUE(FileExists(dir + L"started.txt"));
    EXPECT_EQ(ReadFileBytes(dir + L"Updater.exe"), "updater");
}

TEST_F(DeleteBat, RunHiddenFailsWithoutABatch)
{
    // The folder exists but holds no delete.bat, so the false result comes from the missing batch
    // alone.
    EXPECT_FALSE(m_fun.RunHidden(Install(L"empty") + L"delete.bat"));
}
