// The main window's handlers that wait in a nested loop (a message box, the game-path chooser)
// while the player closes the main window, and where the companion looks for the game.
#include "CompanionFixture.h"
#include "GameDouble.h"

namespace {

// Presses a control of another window with posted mouse messages: they queue behind whatever the
// test posted before, in order.
void PressWith(HWND window, const UiControlInfo& control)
{
    const POINT centre = ClientCentre(window, control.bounds);
    const LPARAM at = MAKELPARAM(centre.x, centre.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
}

// Wine's heap fills the blocks the companion frees and checks their tails, so that a use of a
// deleted window object ends the program instead of reading stale memory unnoticed.
class CheckedHeapOfTheCompanion {
  public:
    CheckedHeapOfTheCompanion()
    {
        constexpr DWORD kTailCheck = 0x10, kFreeCheck = 0x20; // FLG_HEAP_ENABLE_*_CHECK
        const DWORD flags = kTailCheck | kFreeCheck;
        m_set = RegSetKeyValueW(HKEY_LOCAL_MACHINE, kOptions, L"GlobalFlag", REG_DWORD, &flags,
                                sizeof flags) == ERROR_SUCCESS;
    }
    ~CheckedHeapOfTheCompanion() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kOptions); }
    bool Set() const { return m_set; }

  private:
    static constexpr const wchar_t* kOptions =
        L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution "
        L"Options\\Orvane.exe";
    bool m_set = false;
};

} // namespace

class CompanionLauncherTest : public CompanionTest {
  protected:
    void SetUp() override
    {
        CompanionTest::SetUp();
        ASSERT_TRUE(checkedHeap.Set());
        ASSERT_TRUE(game.Ready());
        ASSERT_TRUE(game.Running().empty()) << "a game double from elsewhere is running";
        ASSERT_TRUE(machine.Remove());
        ASSERT_TRUE(user.Remove());
    }

    // The chooser once it shows with its path edit laid out; null when it does not.
    HWND WaitForChooser()
    {
        const HWND chooser = WaitForProcessWindow(orvane.Id(), L"FindPath", 15000);
        if (chooser && !UiProbe(chooser).WaitForVisible(L"surepath"))
            return nullptr;
        return chooser;
    }

    CheckedHeapOfTheCompanion checkedHeap;
    RegisteredGameCommand machine{RegisteredGameCommand::Scope::Machine};
    RegisteredGameCommand user{RegisteredGameCommand::Scope::User};
    GameDouble game;
    TempFolder gameFolder;
};

TEST_F(CompanionLauncherTest, QuittingFromTheTrayWhileTheGameRunningBoxShowsEndsCleanly)
{
    const std::wstring folder = game.InstallIn(gameFolder);
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(WriteSetting(L"gamepath", L"path", folder.c_str()));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    ASSERT_TRUE(Click(L"btnStartGame"));
    ASSERT_TRUE(WaitUntil([&] { return game.Running().size() == 1; }, 20000))
        << "the game did not start";

    ASSERT_TRUE(Click(L"UICheckQiuku"));
    const SeenBox box = WaitForBox();
    ASSERT_NE(box.window, nullptr) << "no box for a switch while the game runs";
    EXPECT_EQ(box.message, AsShownInABox(L"\n    游戏运行中，无法启用或关闭此功能"));

    // The box waits in its own loop; the tray menu still reaches the window behind it.
    const HWND menu = OpenTrayMenu();
    ASSERT_NE(menu, nullptr) << "no tray menu while the box shows";
    ASSERT_TRUE(UiProbe(menu).Click(L"退出"));
    EXPECT_TRUE(EndsCleanly());
    EXPECT_EQ(Setting(L"IsCheckQiuku", L"isCheck"), L"<absent>");
    EXPECT_EQ(game.Running().size(), 1u);
}

TEST_F(CompanionLauncherTest, QuittingFromTheTrayWhileTheCloseQuestionShowsEndsCleanly)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    ASSERT_TRUE(Click(L"close"));
    const SeenBox question = WaitForBox();
    ASSERT_NE(question.window, nullptr) << "no close question";
    EXPECT_EQ(question.header, L"提示");

    const HWND menu = OpenTrayMenu();
    ASSERT_NE(menu, nullptr) << "no tray menu while the question shows";
    ASSERT_TRUE(UiProbe(menu).Click(L"退出"));
    EXPECT_TRUE(EndsCleanly());
    EXPECT_EQ(Setting(L"CloseOrMin", L"isCheck"), L"<absent>");
}

TEST_F(CompanionLauncherTest, AFolderConfirmedAfterTheWindowClosedStartsNothing)
{
    const std::wstring folder = game.InstallIn(gameFolder);
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    ASSERT_TRUE(Click(L"btnStartGame"));
    const HWND chooser = WaitForChooser();
    ASSERT_NE(chooser, nullptr) << "no game path chooser";
    UiControlInfo confirm;
    {
        UiProbe probe(chooser);
        ASSERT_TRUE(probe.SetText(L"pathstr", folder));
        ASSERT_TRUE(WaitUntil(
            [&] {
                UiControlInfo path;
                return probe.Find(L"pathstr", path) && path.value == folder;
            },
            5000));
        ASSERT_TRUE(probe.Find(L"surepath", confirm));
    }

    // The window closes (as from the taskbar) just before the player confirms the folder.
    PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    PressWith(chooser, confirm);
    EXPECT_TRUE(EndsCleanly());
    EXPECT_TRUE(game.Running().empty());
}

TEST_F(CompanionLauncherTest, TheMachinesRegistrationIsFollowedOverAPerUserOne)
{
    TempFolder plantedFolder;
    const std::wstring planted = game.InstallIn(plantedFolder);
    const std::wstring folder = game.InstallIn(gameFolder);
    ASSERT_FALSE(planted.empty());
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(machine.RegisterFolder(folder));
    ASSERT_TRUE(user.RegisterFolder(planted));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    ASSERT_TRUE(Click(L"btnStartGame"));
    std::vector<std::wstring> running;
    ASSERT_TRUE(WaitUntil([&] { return (running = game.Running()).size() == 1; }, 20000))
        << "the game did not start";
    EXPECT_EQ(
        CompareStringOrdinal(running[0].c_str(), -1, (folder + L"\\Gw2.exe").c_str(), -1, TRUE),
        CSTR_EQUAL)
        << testing::PrintToString(running[0]);
    EXPECT_FALSE(ShowsABox(orvane.Id()));
    ASSERT_TRUE(game.EndGame());
    EXPECT_TRUE(ClosesCleanly());
}
