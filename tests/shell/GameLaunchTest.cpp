#include "Files.h"
#include "FuncInteraction.h"
#include "Function.h"
#include "GameDouble.h"
#include "GameProcess.h"
#include "GameRegistration.h"
#include "MessageOnlyWindow.h"
#include "TempFolder.h"
#include "Waiting.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the main window: a message-only window that counts kGameEndedMessage.
class GameEndObserver {
  public:
    HWND Window() const { return m_window.Handle(); }
    int GameEnded() const { return m_gameEnded; }

  private:
    int m_gameEnded = 0;
    // The counter is declared above the window because the handler writes to it. The handler also
    // captures this, so an observer must stay at one address while its window exists.
    MessageOnlyWindow m_window{[this](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kGameEndedMessage)
            return std::nullopt;
        ++m_gameEnded;
        return 0;
    }};
};

// An installation of the game double: a folder with "Gw2.exe" that runs until EndGame.
class WithGameDouble : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_double.Ready());
        // A copy left running from elsewhere would upset the process counts and would be found by
        // name, so the test refuses to begin with one.
        ASSERT_EQ(GamesRunning(), 0u);
        ASSERT_FALSE(m_double.InstallIn(game).empty());
    }
    // Runs even when an assertion ended the test early, so no copy is left for the next test.
    // Ending the game is also expected to succeed when none was started or it has already ended.
    void TearDown() override { EndGame(); }
    void EndGame() { EXPECT_TRUE(m_double.EndGame()); }
    std::size_t GamesRunning() const { return m_double.Running().size(); }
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
        // Closing the handles does not end the process; the caller needs only its id. Zero is the
        // failure result, which the tests check for before they go on.
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        return started.dwProcessId;
    }

    TempFolder game;
    GameEndObserver observer;

  private:
    GameDouble m_double;
};

// Once the main window is being destroyed its handle may go to another window: the end of the
// game must not be posted to it.
TEST_F(WithGameDouble, NoGameEndReachesAWindowThatIsGone)
{
    CFuncInteraction service(L"OrvaneTestLaunch");
    ASSERT_NE(service.LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L"\\Gw2.exe"),
              0);
    ASSERT_TRUE(WaitUntil([&] { return GamesRunning() == 1; }, 10000));
    // This must come before the game ends: the observer window still exists, so a message posted
    // in spite of the call would be counted.
    service.MainWindowGone();
    EndGame();
    // The condition never holds, so the wait runs its full time and gives a stray message the
    // chance to arrive.
    WaitUntil([] { return false; }, 500);
    EXPECT_EQ(observer.GameEnded(), 0);
}

} // namespace

TEST(GamePath, FunctionReadsTheFolderFromTheRegisteredCommand)
{
    RegisteredGameCommand registry;
    // The length limit counts the whole registered text. With 114 x's it is 1 quote + 3 for the
    // drive + 114 + 8 for the backslash and file name + 1 quote = 127, which is still read; with
    // 115 it is 128 and the result is empty.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\"C:\\Program Files\\Gw2\\Gw2.exe\" -autologin %1", L"C:\\Program Files\\Gw2"},
        {L"\"D:\\游戏\\激战2\\Gw2.exe\"", L"D:\\游戏\\激战2"},
        {L"ab", L""},
        // 127 characters fit the reader; longer values are not read at all.
        {L"\"C:\\" + std::wstring(114, L'x') + L"\\Gw2.exe\"", L"C:\\" + std::wstring(114, L'x')},
        {L"\"C:\\" + std::wstring(115, L'x') + L"\\Gw2.exe\"", L""},
    };
    // A new Function is made for each row, so no folder from an earlier row can be carried over.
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
        // The redirection counts as active only if both steps succeed: opening the per-user key
        // and overriding the predefined one. It applies to the whole process, so the object should
        // live only as long as a test needs it.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_READ, &m_classes) ==
            ERROR_SUCCESS)
            m_active = RegOverridePredefKey(HKEY_CLASSES_ROOT, m_classes) == ERROR_SUCCESS;
    }
    ~PerUserClassesView()
    {
        // A null key brings back the normal mapping. That happens before the key that was standing
        // in for it is closed.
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
    // Made after the per-user entry has been written, so the key it opens exists by then. As the
    // last of the three objects it is destroyed first, which restores the normal mapping before
    // the two registrations go.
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
    // Two bytes are enough, because only the presence of a file by that name is tested, not its
    // content.
    ASSERT_TRUE(WriteFileBytes(withGame / L"Gw2.exe", "MZ"));
    // A folder with the executable's name must not pass, so a bare existence check would not do.
    ASSERT_TRUE(CreateDirectoryW((withFolderNamedLikeTheGame / L"Gw2.exe").c_str(), nullptr));
    const std::pair<std::wstring, bool> cases[] = {
        {withGame.Path(), true},
        {withoutGame.Path(), false},
        {withFolderNamedLikeTheGame.Path(), false},
        {L"", false},
    };
    // One object serves all rows: SetGamePath keeps whatever it is given, valid or not, and the
    // verdict has to follow each new folder.
    Function paths;
    for (const auto& [folder, valid] : cases) {
        paths.SetGamePath(folder);
        EXPECT_EQ(paths.GetGamePath(), folder);
        EXPECT_EQ(paths.IsGamePathValid(), valid) << testing::PrintToString(folder);
    }
}

TEST_F(WithGameDouble, FindGameProcessMatchesTheWholeFileNameIgnoringCase)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The text after the last backslash is this test program's own file name. It goes into a
    // folder name below, so a search that matched any part of the path would wrongly find this
    // process.
    const std::wstring selfName = std::wstring(self).substr(std::wstring(self).rfind(L'\\') + 1);
    // Our own process is named inside this folder, yet it is not the game.
    EXPECT_EQ(FindGameProcess(L"C:\\" + selfName + L" backup\\Gw2.exe"), 0u);
    EXPECT_EQ(FindGameProcess(game / L"Gw2.exe"), 0u);

    const DWORD running = StartGameOutside();
    ASSERT_NE(running, 0u);
    EXPECT_EQ(FindGameProcess(game / L"Gw2.exe"), running);
    // Another folder and other letter case still match, because only the file name is compared.
    // The next row shows that a longer name which merely begins with it does not.
    EXPECT_EQ(FindGameProcess(L"D:\\ELSEWHERE\\GW2.EXE"), running);
    EXPECT_EQ(FindGameProcess(L"D:\\Gw2\\Gw2.exe.bak"), 0u);
    EXPECT_EQ(FindGameProcess(L""), 0u);
}

TEST_F(WithGameDouble, LaunchStartsTheGameAndItsEndReachesTheWindow)
{
    CFuncInteraction service(L"OrvaneTestLaunch");
    ASSERT_NE(service.LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L"\\Gw2.exe"),
              0);
    EXPECT_TRUE(service.IsWatchingGame());
    ASSERT_TRUE(WaitUntil([&] { return GamesRunning() == 1; }, 10000));
    // Gives a premature end message time to show up while the game is still running.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(observer.GameEnded(), 0);

    EndGame();
    ASSERT_TRUE(WaitUntil([&] { return observer.GameEnded() == 1; }, 10000));
    EXPECT_TRUE(service.IsWatchingGame()); // until the window resets the state
    service.ResetGameState();
    EXPECT_FALSE(service.IsWatchingGame());
}

TEST_F(WithGameDouble, LaunchWhileTheGameRunsWatchesItInsteadOfStartingASecondCopy)
{
    ASSERT_NE(StartGameOutside(), 0u);
    ASSERT_TRUE(WaitUntil([&] { return GamesRunning() == 1; }, 10000));
    CFuncInteraction service(L"OrvaneTestLaunch");
    ASSERT_NE(service.LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L"\\Gw2.exe"),
              0);
    // A second launch before the end was reported does nothing either.
    EXPECT_EQ(service.LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L"\\Gw2.exe"),
              1);
    // Long enough for a second copy to appear, had either launch started one.
    WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(GamesRunning(), 1u);
    EXPECT_EQ(observer.GameEnded(), 0);

    EndGame();
    ASSERT_TRUE(WaitUntil([&] { return observer.GameEnded() == 1; }, 10000));
    // Two launch calls must still give a single end message; this extra wait would let a second
    // one be counted.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(observer.GameEnded(), 1);
}

TEST_F(WithGameDouble, AGameThatCannotStartIsReportedEndedAtOnce)
{
    TempFolder noGame;
    CFuncInteraction service(L"OrvaneTestLaunch");
    // The call itself succeeds although the folder holds no executable. The failure reaches the
    // window later, by the same message as an ordinary end.
    ASSERT_NE(
        service.LaunchGame(TestProgramFolder(), observer.Window(), noGame.Path(), L"\\Gw2.exe"), 0);
    EXPECT_TRUE(WaitUntil([&] { return observer.GameEnded() == 1; }, 5000));
}

TEST_F(WithGameDouble, LaunchNeedsAllThreeTexts)
{
    CFuncInteraction service(L"OrvaneTestLaunch");
    // Each call leaves out a different text. Zero means refused, and a refused launch must neither
    // start the game nor leave the service watching.
    EXPECT_EQ(service.LaunchGame(L"", observer.Window(), game.Path(), L"\\Gw2.exe"), 0);
    EXPECT_EQ(service.LaunchGame(TestProgramFolder(), observer.Window(), L"", L"\\Gw2.exe"), 0);
    EXPECT_EQ(service.LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L""), 0);
    EXPECT_FALSE(service.IsWatchingGame());
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(GamesRunning(), 0u);
}

TEST_F(WithGameDouble, StopWhileTheGameRunsReturnsPromptlyAndLeavesTheGameRunning)
{
    // Held by pointer so that the service can be destroyed in the middle of the test, while the
    // game is still running.
    auto service = std::make_unique<CFuncInteraction>(L"OrvaneTestLaunch");
    ASSERT_EQ(service->Start(), 1);
    ASSERT_NE(
        service->LaunchGame(TestProgramFolder(), observer.Window(), game.Path(), L"\\Gw2.exe"), 0);
    ASSERT_TRUE(WaitUntil([&] { return GamesRunning() == 1; }, 10000));
    const ULONGLONG start = GetTickCount64();
    service->Stop();
    EXPECT_LT(GetTickCount64() - start, 2000u);
    service.reset();
    EXPECT_EQ(GamesRunning(), 1u);
    EndGame();
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(observer.GameEnded(), 0); // nobody is watching any more
}
