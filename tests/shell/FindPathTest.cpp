/*
 * Tests the window that asks for the game folder, and the check that opens it only when the stored
 * folder is not valid. Each test first sets up a driver that waits for the chooser and then
 * operates its controls by name, because the call that opens the chooser does not return until it
 * is closed. Results seen inside the driver are copied to locals and checked afterwards.
 */
#include "CFindPathWnd.h"
#include "Files.h"
#include "Function.h"
#include "TempFolder.h"
#include "UiProbe.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The chooser shows the refusal in the path field itself, so this text is compared with the
// field's value.
const wchar_t kRefusedText[] = L"错误,请选择正确的游戏根目录路径";

std::wstring PathText(UiProbe& probe)
{
    UiControlInfo info;
    return probe.Find(L"pathstr", info) ? info.value : L"<missing>";
}

class FindPathTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A two-byte file of this name is enough for the folder to count as valid; m_elsewhere
        // stays without it.
        ASSERT_TRUE(WriteFileBytes(m_game / L"Gw2.exe", "MZ"));
        m_gamePath.SetGamePath(L"");
    }
    void TearDown() override
    {
        EXPECT_TRUE(ThreadWindows(L"FindPath").empty()) << "the chooser was left open";
    }

    ComApartment m_com;
    TempFolder m_game;
    TempFolder m_elsewhere;
    Function m_gamePath;
};

} // namespace

TEST_F(FindPathTest, RefusesAFolderWithoutTheGameAndKeepsThePreviousOne)
{
    m_gamePath.SetGamePath(L"C:\\previous");
    std::wstring refused, folderAfterRefusal;
    bool openAfterRefusal = false;
    WhenShown driver(L"FindPath", [&](HWND chooser) {
        UiProbe probe(chooser);
        probe.SetText(L"pathstr", m_elsewhere.Path());
        probe.Click(L"surepath");
        PumpUntil([&] { return PathText(probe) == kRefusedText; });
        refused = PathText(probe);
        // Taken while the chooser is still open, since the second attempt below replaces the
        // stored folder.
        folderAfterRefusal = m_gamePath.GetGamePath();
        openAfterRefusal = IsWindowVisible(chooser) != FALSE;
        probe.SetText(L"pathstr", m_game.Path());
        probe.Click(L"surepath");
    });
    EXPECT_EQ(1, CFindPathWnd::Run(m_gamePath, nullptr));
    ASSERT_TRUE(driver.Ran());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(kRefusedText, refused);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(L"C:\\previous", folderAfterRefusal);
    EXPECT_EQ(m_game.Path(), m_gamePath.GetGamePath());
    EXPECT_TRUE(m_gamePath.IsGamePathValid());
}

TEST_F(FindPathTest, ClosingWithoutConfirmingChangesNothing)
{
    for (const wchar_t* button : {L"canlepath", L"btnclose"}) {
        SCOPED_TRACE(button);
        m_gamePath.SetGamePath(m_game.Path());
        std::wstring shown;
        WhenShown driver(L"FindPath", [&](HWND chooser) {
            UiProbe probe(chooser);
            shown = PathText(probe);
            probe.SetText(L"pathstr", m_elsewhere.Path());
            probe.Click(button);
        });
        // Both buttons end the chooser with 0, and the folder typed before the click is dropped.
        EXPECT_EQ(0, CFindPathWnd::Run(m_gamePath, nullptr));
        ASSERT_TRUE(driver.Ran());
        EXPECT_FALSE(driver.TimedOut());
        // A valid folder is offered when the chooser opens.
        EXPECT_EQ(m_game.Path(), shown);
        EXPECT_EQ(m_game.Path(), m_gamePath.GetGamePath());
    }
}

TEST_F(FindPathTest, EnsureGamePathAsksOnlyWithoutAValidFolder)
{
    WhenShown cancel(L"FindPath", [](HWND chooser) { UiProbe(chooser).Click(L"canlepath"); });
    EXPECT_EQ(0, EnsureGamePath(m_gamePath));
    EXPECT_TRUE(cancel.Ran());
    EXPECT_FALSE(IsGamePathConfirmed());

    m_gamePath.SetGamePath(m_game.Path());
    // Should the chooser open after all, it is destroyed, so the test fails instead of waiting for
    // someone to close it.
    WhenShown unexpected(
        L"FindPath", [](HWND chooser) { DestroyWindow(chooser); }, 2000);
    EXPECT_EQ(1, EnsureGamePath(m_gamePath));
    EXPECT_FALSE(unexpected.Ran()) << "the chooser opened for a valid folder";
    EXPECT_TRUE(IsGamePathConfirmed());
}
