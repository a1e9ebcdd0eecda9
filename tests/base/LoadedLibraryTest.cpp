/*
 * Checks loading a DLL from a named folder: its exports, its unloading, and where its dependencies
 * are found. The tests copy small DLLs into temporary folders, load them through `LoadedLibrary`,
 * and ask Windows which module is loaded and from which path. The working folder and the DLL
 * folder belong to the whole process, so a test that changes them has to put them back.
 */
#include "Files.h"
#include "LoadedLibrary.h"
#include "Process.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring DoublesFolder()
{
    return TestProgramFolder() + L"\\base-doubles";
}

// Overwrites a file of the same name. `folder` comes without a trailing backslash, as one is added
// here.
bool CopyDouble(const wchar_t* name, const std::wstring& folder)
{
    return CopyFileW((DoublesFolder() + L"\\" + name).c_str(), (folder + L"\\" + name).c_str(),
                     FALSE) != FALSE;
}

// A failed call gives length 0 and so an empty string. For a null module Windows names the running
// program instead, so a library that is not loaded still fails a comparison with its expected
// path.
std::wstring ModulePath(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length);
}

// For its lifetime the working folder and the DLL folder of the search order are `folder`: a
// library found by the search order would be found there.
class SearchOrderLeadsTo {
  public:
    explicit SearchOrderLeadsTo(const std::wstring& folder)
    {
        GetCurrentDirectoryW(MAX_PATH, m_previous);
        SetCurrentDirectoryW(folder.c_str());
        SetDllDirectoryW(folder.c_str());
    }
    ~SearchOrderLeadsTo()
    {
        // Null brings back the default search order, not a DLL folder set earlier.
        SetDllDirectoryW(nullptr);
        SetCurrentDirectoryW(m_previous);
    }
    // A copy would restore the process-wide folders a second time, possibly while another guard is
    // in force.
    SearchOrderLeadsTo(const SearchOrderLeadsTo&) = delete;
    SearchOrderLeadsTo& operator=(const SearchOrderLeadsTo&) = delete;

  private:
    wchar_t m_previous[MAX_PATH] = {};
};

using Answer = int(__cdecl*)();

} // namespace

TEST(LoadedLibrary, LoadsTheNamedFileAndFindsExportsByNameAndNumber)
{
    TempFolder folder;
    ASSERT_TRUE(CopyDouble(L"LibraryDouble.dll", folder.Path()));
    {
        // The inner block ends the owner before the module is looked up again. `GetModuleHandleW`
        // adds no reference, so that check cannot itself keep the DLL loaded.
        LoadedLibrary library(folder.Path() + L"\\", L"LibraryDouble.dll"); // backslash or not
        ASSERT_TRUE(library);
        EXPECT_EQ(ModulePath(library.Module()), folder / L"LibraryDouble.dll");
        const auto answer = library.Export<Answer>("Answer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        const auto numbered = library.Export<Answer>(9);
        ASSERT_NE(numbered, nullptr);
        EXPECT_EQ(numbered(), 1);
        EXPECT_EQ(library.Export<Answer>("Missing"), nullptr);
        EXPECT_EQ(library.Export<Answer>(10), nullptr);
    }
    // Its owner gone, the library is unloaded.
    EXPECT_EQ(GetModuleHandleW((folder / L"LibraryDouble.dll").c_str()), nullptr);

    // None for a missing file or folder, and none for an empty folder: that would be a bare name.
    TempFolder empty;
    for (const std::wstring& where : {empty.Path(), std::wstring(), folder / L"missing"}) {
        const LoadedLibrary none(where, L"LibraryDouble.dll");
        EXPECT_FALSE(none);
        EXPECT_EQ(none.Export<Answer>("Answer"), nullptr);
    }
}

TEST(LoadedLibrary, AKeptLibraryStaysLoaded)
{
    TempFolder folder;
    ASSERT_TRUE(CopyDouble(L"LibraryDouble.dll", folder.Path()));
    HMODULE kept = nullptr;
    {
        LoadedLibrary library(folder.Path(), L"LibraryDouble.dll");
        // `KeepLoaded` hands the module over: the owner is empty afterwards, its destructor leaves
        // the DLL loaded, and the caller has to free it.
        kept = library.KeepLoaded();
        EXPECT_FALSE(library);
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(GetModuleHandleW((folder / L"LibraryDouble.dll").c_str()), kept);
    // Freed before `folder` ends, because Windows does not delete a DLL file that is still loaded.
    FreeLibrary(kept);
}

TEST(LoadedLibrary, ItsDependenciesComeOnlyFromItsOwnFolder)
{
    TempFolder ours;
    TempFolder elsewhere;
    // The loader runs as a process of its own, so nothing loaded there remains in the test
    // program. Its exit code is 1 while the dependency is missing from its folder and 0 once it is
    // there.
    ASSERT_TRUE(CopyDouble(L"LibraryLoader.exe", ours.Path()));
    ASSERT_TRUE(CopyDouble(L"DependentDouble.dll", ours.Path()));
    ASSERT_TRUE(CopyDouble(L"DependencyDouble.dll", elsewhere.Path()));
    // Only the working folder holds the dependency.
    EXPECT_EQ(RunAndWait(ours / L"LibraryLoader.exe", elsewhere.Path(), 30000), 1);

    ASSERT_TRUE(CopyDouble(L"DependencyDouble.dll", ours.Path()));
    EXPECT_EQ(RunAndWait(ours / L"LibraryLoader.exe", elsewhere.Path(), 30000), 0);
    // Both folders now hold the dependency, and the search order leads to the wrong one. Declared
    // after the folders and before the library, this guard ends after the library is unloaded but
    // before the folders go: Windows does not remove a folder that is still the working folder.
    const SearchOrderLeadsTo search(elsewhere.Path());
    const LoadedLibrary library(ours.Path(), L"DependentDouble.dll");
    ASSERT_TRUE(library);
    const auto answer = library.Export<Answer>("AnswerFromDependency");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 7);
    // The answer 7 would be the same from either copy; the module's path tells which one was
    // loaded.
    EXPECT_EQ(ModulePath(GetModuleHandleW(L"DependencyDouble.dll")),
              ours / L"DependencyDouble.dll");
}
