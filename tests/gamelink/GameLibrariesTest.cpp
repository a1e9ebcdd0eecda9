#include "Files.h"
#include "GameLibraries.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The recording doubles of Gw2Data.dll and QuillInten.dll, and export-less ones of the same names.
std::wstring DoublesFolder()
{
    return TestProgramFolder() + L"\\gamelink-doubles";
}
std::wstring NoExportsFolder()
{
    return DoublesFolder() + L"\\noexports";
}

std::vector<std::array<int, 4>> RecordedSetValueCalls()
{
    HMODULE library = GetModuleHandleW((DoublesFolder() + L"\\Gw2Data.dll").c_str());
    if (!library)
        return {};
    using Recorded = int(__cdecl*)(int*, int);
    auto recorded = reinterpret_cast<Recorded>(GetProcAddress(library, "RecordedSetValueCalls"));
    int values[64 * 4];
    const int count = recorded(values, 64);
    std::vector<std::array<int, 4>> calls;
    for (int call = 0; call < count && call < 64; ++call)
        calls.push_back(
            {values[call * 4], values[call * 4 + 1], values[call * 4 + 2], values[call * 4 + 3]});
    return calls;
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// First in this program: nothing of that name may be loaded yet, so that only the search order
// could find the libraries placed in the current folder and on the DLL path.
TEST(GameLibraries, AreNeverTakenFromTheLibrarySearchOrder)
{
    ASSERT_EQ(GetModuleHandleW(L"Gw2Data.dll"), nullptr);
    ASSERT_EQ(GetModuleHandleW(L"QuillInten.dll"), nullptr);
    TempFolder emptyProgramFolder;
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(DoublesFolder().c_str()));
    SetDllDirectoryW(DoublesFolder().c_str());

    EXPECT_FALSE(HandSwitchesToGameData(emptyProgramFolder.Path(), {1, 1, 1, 1}));
    const MessageHook hook = InstallMessageHook(emptyProgramFolder.Path());

    SetDllDirectoryW(nullptr);
    SetCurrentDirectoryW(previous);
    EXPECT_FALSE(hook.hook);
    EXPECT_EQ(GetModuleHandleW(L"Gw2Data.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(L"QuillInten.dll"), nullptr);
}

TEST(GameLibraries, AMissingLibraryOrExportIsSilentlySkipped)
{
    TempFolder emptyProgramFolder;
    for (const std::wstring& folder :
         {emptyProgramFolder.Path(), NoExportsFolder(), std::wstring()}) {
        EXPECT_FALSE(HandSwitchesToGameData(folder, {1, 0, 1, 0}));
        const MessageHook hook = InstallMessageHook(folder);
        EXPECT_EQ(hook.module, nullptr);
        EXPECT_EQ(hook.procedure, nullptr);
        EXPECT_FALSE(hook.hook);
    }
}

TEST(GameLibraries, SetValueReceivesTheFourSwitchesInOrder)
{
    const std::array<int, 4> cases[] = {
        {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, {1, 1, 0, 1},
    };
    for (const std::array<int, 4>& values : cases)
        EXPECT_TRUE(HandSwitchesToGameData(DoublesFolder(), values));
    const std::vector<std::array<int, 4>> calls = RecordedSetValueCalls();
    ASSERT_EQ(calls.size(), std::size(cases));
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], cases[i]) << "call " << i;
}

TEST(GameLibraries, TheHookProcedureSeesWindowsBeingCreated)
{
    const MessageHook hook = InstallMessageHook(DoublesFolder());
    ASSERT_TRUE(hook.hook);
    EXPECT_EQ(hook.module, GetModuleHandleW((DoublesFolder() + L"\\QuillInten.dll").c_str()));
    EXPECT_EQ(hook.procedure,
              reinterpret_cast<HOOKPROC>(GetProcAddress(hook.module, "MyMessageProc")));

    using Recorded = LONG(__cdecl*)();
    auto recorded =
        reinterpret_cast<Recorded>(GetProcAddress(hook.module, "RecordedWindowCreations"));
    ASSERT_NE(recorded, nullptr);
    const LONG before = recorded();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"OrvaneHookProbe";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"OrvaneHookProbe", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
    EXPECT_GT(recorded(), before);
}
