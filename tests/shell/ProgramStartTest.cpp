/*
 * Checks two things the program relies on from its start: the version resource in its executable
 * and the folder for crash reports. The version is read through the system's own lookup functions,
 * once as numbers and once as text, and both have to agree on the same four parts. The folder
 * tests first check how the path is composed, then create it in temporary folders.
 */
#include "CrashReportFolder.h"
#include "Files.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

TEST(OrvaneProgram, FileVersionAnswersTheStandardStringLookup)
{
    const std::wstring exe = TestProgramFolder() + L"\\Orvane.exe";
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half packs two parts of the version, the first in the high 16 bits: 1 and 3 give
    // 0x00010003, and 0 and 158 give plain 158.
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 3u);
    EXPECT_EQ(fixed->dwFileVersionLS, (0u << 16) | 158u);

    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    wchar_t key[64];
    // The string table is named by the language and code page just read, four hex digits each;
    // 0x0409 and 0x04b0, for instance, would give "040904b0". The pointers returned by the lookups
    // lie inside data, which must therefore stay alive.
    swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FILEVERSION", translation->language,
             translation->codePage);
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), key, reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, L"1.3.0.158");
}

TEST(CrashReportFolder, LiesBelowTheUserDataOrElseBelowTheCurrentDrivesRoot)
{
    TempFolder current;
    wchar_t earlier[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, earlier);
    ASSERT_TRUE(SetCurrentDirectoryW(current.Path().c_str()));
    // "X:\" of the temporary folder's drive.
    const std::wstring driveRoot = current.Path().substr(0, 3);
    // A trailing backslash must not be doubled, and empty user data falls back to the root of the
    // current drive.
    struct {
        std::wstring userData, expected;
    } const rows[] = {
        {L"C:\\users\\p\\AppData\\Roaming",
         L"C:\\users\\p\\AppData\\Roaming\\30418\\OrvaneUIPro\\CrashRpt"},
        {L"C:\\users\\p\\AppData\\Roaming\\",
         L"C:\\users\\p\\AppData\\Roaming\\30418\\OrvaneUIPro\\CrashRpt"},
        {L"", driveRoot + L"30418\\OrvaneUIPro\\CrashRpt"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CrashReportFolder(row.userData), row.expected)
            << testing::PrintToString(row.userData);
    // The process has to leave the temporary folder before it can be deleted, as Windows won't
    // remove a current directory.
    SetCurrentDirectoryW(earlier);
}

TEST(CrashReportFolder, IsMadeWithEveryMissingLevelAndStopsAtAFileInTheWay)
{
    TempFolder data;
    EXPECT_TRUE(CreateCrashReportFolder(data.Path()));
    EXPECT_TRUE(FolderExists(data / L"30418\\OrvaneUIPro\\CrashRpt"));
    // Again: the existing levels are accepted.
    EXPECT_TRUE(CreateCrashReportFolder(data.Path()));

    TempFolder blocked;
    // The file takes the name of the first level, so creation has to fail there and make nothing
    // below it.
    ASSERT_TRUE(WriteFileBytes(blocked / L"30418", "not a folder"));
    EXPECT_FALSE(CreateCrashReportFolder(blocked.Path()));
    EXPECT_FALSE(FolderExists(blocked / L"30418\\OrvaneUIPro"));
}
