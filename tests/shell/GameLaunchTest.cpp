#include "Files.h"
#include "FuncInteraction.h"
#include "Function.h"
#include "GameProcess.h"
#include "GameRegistration.h"
#include "TempFolder.h"

#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

int CountProcessesNamed(const wchar_t* exeName)
{
    int count = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (CompareStringOrdinal(entry.szExeFile, -1, exeName, -1, TRUE) == CSTR_EQUAL)
            ++count;
    CloseHandle(snapshot);
    return count;
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (condition())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Stands in for the main window: a message-only window that counts kGameEndedMessage.
class GameEndObserver {
  public:
    GameEndObserver()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"OrvaneGameEndObserver";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, windowClass.hInstance, nullptr);
        s_gameEnded = 0;
    }
    ~GameEndObserver() { DestroyWindow(m_window); }
    HWND Window() const { return m_window; }
    int GameEnded() const { return s_gameEnded; }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kGameEndedMessage) {
            ++s_gameEnded;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    static inline int s_gameEnded = 0;
    HWND m_window = nullptr;
};

// An installation of the game double: a folder with "Gw2.exe" that runs until EndGame.
class GameDouble : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_end = CreateEventW(nullptr, TRUE, FALSE, L"OrvaneTestGw2End");
        ASSERT_NE(m_end, nullptr);
        ResetEvent(m_end);
        ASSERT_EQ(CountProcessesNamed(L"Gw2.exe"), 0);
        ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"\\gamelink-doubles\\Gw2.exe").c_str(),
                              (game / L"Gw2.exe").c_str(), FALSE));
    }
    void TearDown() override
    {
        EndGame();
        CloseHandle(m_end);
    }
    void EndGame()
    {
        SetEvent(m_end);
        EXPECT_TRUE(PumpUntil([] { return CountProcessesNamed(L"Gw2.exe") == 0; }, 10000));
        ResetEvent(m_end);
    }
    // Starts the double the way a player would, outside the companion.
    DWORD StartGameOutside()
    {
        const std::wstring exe = game / L"Gw2.exe";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (!CreateProcessW(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                            game.Path().c_str(), &startup, &started))
            return 0;
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        return started.dwProcessId;
    }

    TempFolder game;
    GameEndObserver observer;
    HANDLE m_end = nullptr;
};

// Once the main window is being destroyed its handle may go to another window: the end of the
// game must not be posted to it.
TEST_F(GameDouble, NoGameEndReachesAWindowThatIsGone)
{
    CFuncInteraction service(L"OrvaneTestLaunch");
    ASSERT_NE(service.LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L"\\Gw2.exe"),
              0);
    ASSERT_TRUE(PumpUntil([] { return CountProcessesNamed(L"Gw2.exe") == 1; }, 10000));
    service.MainWindowGone();
    EndGame();
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(observer.GameEnded(), 0);
}

} // namespace

TEST(GamePath, FunctionReadsTheFolderFromTheRegisteredCommand)
{
    RegisteredGameCommand registry;
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\"C:\\Program Files\\Gw2\\Gw2.exe\" -autologin %1", L"C:\\Program Files\\Gw2"},
        {L"\"D:\\游戏\\激战2\\Gw2.exe\"", L"D:\\游戏\\激战2"},
        {L"ab", L""},
        // 127 characters fit the reader; longer values are not read at all.
        {L"\"C:\\" + std::wstring(114, L'x') + L"\\Gw2.exe\"", L"C:\\" + std::wstring(114, L'x')},
        {L"\"C:\\" + std::wstring(115, L'x') + L"\\Gw2.exe\"", L""},
    };
    for (const auto& [command, folder] : cases) {
        ASSERT_TRUE(registry.Set(command));
        EXPECT_EQ(Function().GetGamePath(), folder) << testing::PrintToString(command);
    }
    registry.Remove();
    EXPECT_EQ(Function().GetGamePath(), L"");
    EXPECT_EQ(Function().GetProgramFolder(), TestProgramFolder());
}

// This process's HKEY_CLASSES_ROOT shows the player's own classes, as Windows' merged view does
// for a key written there (Wine's view holds only the machine's).
class PerUserClassesView {
  public:
    PerUserClassesView()
    {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_READ, &m_classes) ==
            ERROR_SUCCESS)
            m_active = RegOverridePredefKey(HKEY_CLASSES_ROOT, m_classes) == ERROR_SUCCESS;
    }
    ~PerUserClassesView()
    {
        if (m_active)
            RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (m_classes)
            RegCloseKey(m_classes);
    }
    bool Active() const { return m_active; }

  private:
    HKEY m_classes = nullptr;
    bool m_active = false;
};

TEST(GamePath, OnlyTheMachinesRegistrationIsFollowed)
{
    RegisteredGameCommand machine(RegisteredGameCommand::Scope::Machine);
    RegisteredGameCommand user(RegisteredGameCommand::Scope::User);
    // Any program of the player's can write a per-user entry; the companion runs elevated.
    ASSERT_TRUE(machine.Remove());
    ASSERT_TRUE(user.RegisterFolder(L"C:\\users\\Public\\planted"));
    PerUserClassesView merged;
    ASSERT_TRUE(merged.Active());
    EXPECT_EQ(ReadRegisteredGameCommand(), L"");
    EXPECT_EQ(Function().GetGamePath(), L"");

    // The installer's entry is followed, even with a per-user one over it.
    ASSERT_TRUE(machine.RegisterFolder(L"D:\\Games\\Gw2"));
    EXPECT_EQ(Function().GetGamePath(), L"D:\\Games\\Gw2");
}

TEST(GamePath, IsValidOnlyWhenTheFolderHoldsTheGameExecutableFile)
{
    TempFolder withGame, withoutGame, withFolderNamedLikeTheGame;
    ASSERT_TRUE(WriteFileBytes(withGame / L"Gw2.exe", "MZ"));
    ASSERT_TRUE(CreateDirectoryW((withFolderNamedLikeTheGame / L"Gw2.exe").c_str(), nullptr));
    const std::pair<std::wstring, bool> cases[] = {
        {withGame.Path(), true},
        {withoutGame.Path(), false},
        {withFolderNamedLikeTheGame.Path(), false},
        {L"", false},
    };
    Function paths;
    for (const auto& [folder, valid] : cases) {
        paths.SetGamePath(folder);
        EXPECT_EQ(paths.GetGamePath(), folder);
        EXPECT_EQ(paths.IsGamePathValid(), valid) << testing::PrintToString(folder);
    }
}

TEST_F(GameDouble, FindGameProcessMatchesTheWholeFileNameIgnoringCase)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring selfName = std::wstring(self).substr(std::wstring(self).rfind(L'\\') + 1);
    // Our own process is named inside this folder, yet it is not the game.
    EXPECT_EQ(FindGameProcess(L"C:\\" + selfName + L" backup\\Gw2.exe"), 0u);
    EXPECT_EQ(FindGameProcess(game / L"Gw2.exe"), 0u);

    const DWORD running = StartGameOutside();
    ASSERT_NE(running, 0u);
    EXPECT_EQ(FindGameProcess(game / L"Gw2.exe"), running);
    EXPECT_EQ(FindGameProcess(L"D:\\ELSEWHERE\\GW2.EXE"), running);
    EXPECT_EQ(FindGameProcess(L"D:\\Gw2\\Gw2.exe.bak"), 0u);
    EXPECT_EQ(FindGameProcess(L""), 0u);
}

TEST_F(GameDouble, LaunchStartsTheGameAndItsEndReachesTheWindow)
{
    CFuncInteraction service(L"OrvaneTestLaunch");
    ASSERT_NE(service.LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L"\\Gw2.exe"),
              0);
    EXPECT_TRUE(service.IsWatchingGame());
    ASSERT_TRUE(PumpUntil([] { return CountProcessesNamed(L"Gw2.exe") == 1; }, 10000));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(observer.GameEnded(), 0);

    EndGame();
    ASSERT_TRUE(PumpUntil([&] { return observer.GameEnded() == 1; }, 10000));
    EXPECT_TRUE(service.IsWatchingGame()); // until the window resets the state
    service.ResetGameState();
    EXPECT_FALSE(service.IsWatchingGame());
}

TEST_F(GameDouble, LaunchWhileTheGameRunsWatchesItInsteadOfStartingASecondCopy)
{
    ASSERT_NE(StartGameOutside(), 0u);
    ASSERT_TRUE(PumpUntil([] { return CountProcessesNamed(L"Gw2.exe") == 1; }, 10000));
    CFuncInteraction service(L"OrvaneTestLaunch");
    ASSERT_NE(service.LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L"\\Gw2.exe"),
              0);
    // A second launch before the end was reported does nothing either.
    EXPECT_EQ(service.LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L"\\Gw2.exe"),
              1);
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(CountProcessesNamed(L"Gw2.exe"), 1);
    EXPECT_EQ(observer.GameEnded(), 0);

    EndGame();
    ASSERT_TRUE(PumpUntil([&] { return observer.GameEnded() == 1; }, 10000));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(observer.GameEnded(), 1);
}

TEST_F(GameDouble, AGameThatCannotStartIsReportedEndedAtOnce)
{
    TempFolder noGame;
    CFuncInteraction service(L"OrvaneTestLaunch");
    ASSERT_NE(
        service.LaunchGame(TestProgramFolder(), observer.Window(), noGame.Path(), L"\\Gw2.exe"), 0);
    EXPECT_TRUE(PumpUntil([&] { return observer.GameEnded() == 1; }, 5000));
}

TEST_F(GameDouble, LaunchNeedsAllThreeTexts)
{
    CFuncInteraction service(L"OrvaneTestLaunch");
    EXPECT_EQ(service.LaunchGame(L"", observer.Window(), game.Path(), L"\\Gw2.exe"), 0);
    EXPECT_EQ(service.LaunchGame(TestProgramFolder(), observer.Window(), L"", L"\\Gw2.exe"), 0);
    EXPECT_EQ(service.LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L""), 0);
    EXPECT_FALSE(service.IsWatchingGame());
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(CountProcessesNamed(L"Gw2.exe"), 0);
}

TEST_F(GameDouble, StopWhileTheGameRunsReturnsPromptlyAndLeavesTheGameRunning)
{
    auto service = std::make_unique<CFuncInteraction>(L"OrvaneTestLaunch");
    ASSERT_EQ(service->Start(), 1);
    ASSERT_NE(
        service->LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L"\\Gw2.exe"), 0);
    ASSERT_TRUE(PumpUntil([] { return CountProcessesNamed(L"Gw2.exe") == 1; }, 10000));
    const ULONGLONG start = GetTickCount64();
    service->Stop();
    EXPECT_LT(GetTickCount64() - start, 2000u);
    service.reset();
    EXPECT_EQ(CountProcessesNamed(L"Gw2.exe"), 1);
    EndGame();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(observer.GameEnded(), 0); // nobody is watching any more
}
