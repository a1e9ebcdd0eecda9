// A program of its own: the search order it changes is the whole process's, for good.
#include "Files.h"
#include "LoadedLibrary.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(LoadLibrariesFromSystem32Only, BareNamesNoLongerReachTheWorkingOrDllFolder)
{
    TempFolder folder;
    ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"\\base-doubles\\LibraryDouble.dll").c_str(),
                          (folder / L"LibraryDouble.dll").c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
    ASSERT_TRUE(SetDllDirectoryW(folder.Path().c_str()));

    // Before: the search order finds it.
    HMODULE found = LoadLibraryW(L"LibraryDouble.dll");
    EXPECT_NE(found, nullptr);
    if (found)
        FreeLibrary(found);

    EXPECT_TRUE(LoadLibrariesFromSystem32Only());
    EXPECT_EQ(LoadLibraryW(L"LibraryDouble.dll"), nullptr);
    // A library of the system still loads by its bare name, from System32.
    HMODULE system = LoadLibraryW(L"winmm.dll");
    ASSERT_NE(system, nullptr);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(system, path, MAX_PATH);
    wchar_t systemFolder[MAX_PATH] = {};
    GetSystemDirectoryW(systemFolder, MAX_PATH);
    EXPECT_EQ(_wcsicmp(path, (std::wstring(systemFolder) + L"\\winmm.dll").c_str()), 0);
    FreeLibrary(system);

    SetDllDirectoryW(nullptr);
    SetCurrentDirectoryW(previous);
}
