// The main window's side of the game launcher: the start-game action, the game-path chooser and
// the check boxes behind the launcher's switch rules.

#include "QuillUIFrameWnd.h"

#include "CCheckBoxUI.h"
#include "CFindPathWnd.h"
#include "CPingWnd.h"
#include "DataCollector.h"
#include "FuncInteraction.h"
#include "Function.h"
#include "GameProcess.h"
#include "ServerList.h"
#include "SettingsStore.h"
#include "ShowMessageBox.h"
#include "TextUtil.h"

namespace {

constexpr std::size_t kMaxGameFolder = 259;
const wchar_t kGameFile[] = L"\\Gw2.exe";

CCheckBoxUI* SwitchControl(const CPaintManagerUI& manager, const FeatureSwitch& feature)
{
    CControlUI* control = manager.FindControl(feature.name);
    return control ? static_cast<CCheckBoxUI*>(control->GetInterface(L"CheckBox")) : nullptr;
}

} // namespace

void CMarrowUIFrameWnd::StartGame()
{
    std::wstring folder = ReadSetting(L"path", kSettingsFile, L"gamepath");
    if (!FolderHoldsGame(folder)) {
        folder = theGamePath->GetGamePath();
        if (!FolderHoldsGame(folder) && !IsGamePathConfirmed()) {
            // The chooser has no owner: the player may close this window while it asks.
            const LifeToken life = m_life.Token();
            const int found = EnsureGamePath(*theGamePath);
            if (!life.Alive() || !found)
                return;
        }
        folder = theGamePath->GetGamePath();
        WriteSetting(folder, kSettingsFile, L"gamepath", L"path");
    }

    const std::wstring programFolder = ProgramFolder();
    if (m_interaction && m_interaction->LaunchGame(programFolder, m_hWnd,
                                                   folder.substr(0, kMaxGameFolder), kGameFile)) {
        if (m_startButton) {
            m_startButton->SetEnabled(false);
            m_startButton->SetForeImage(L"启动游戏0.png");
        }
        SendMessageW(WM_SYSCOMMAND, SC_MINIMIZE);
    }

    // The game-side library takes the switches whether or not this start worked: the game may
    // already be running.
    HandSwitchesToGameData(programFolder, m_launcher.GameValues());
}

void CMarrowUIFrameWnd::ChooseGamePath()
{
    // Only the folder matters here; the chooser has already stored it in the game-path service.
    // It is owned by this window, so it goes before the window does.
    CFindPathWnd::Run(*theGamePath, m_hWnd);
}

void CMarrowUIFrameWnd::RestoreFeatureSwitches()
{
    m_launcher.RestoreSwitches();
    SelectStoredServer();
    if (ReadSetting(L"xuanfuTurn", kSettingsFile, L"PingSet") == L"1")
        PostMessageW(kOpenPingMessage);
}

void CMarrowUIFrameWnd::SelectStoredServer()
{
    m_selectedServerAddress =
        theServerList.AddressOf(ReadSetting(L"lastServer", kSettingsFile, L"PingSet"));
}

void CMarrowUIFrameWnd::OpenPingWindow()
{
    // Whoever asks for the ping window (start-up, or the game side after choosing a server) has
    // stored the server it wants: an open window moves to it.
    SelectStoredServer();
    CPingWnd::ShowFor(m_selectedServerAddress);
}

bool CMarrowUIFrameWnd::IsOn(const FeatureSwitch& feature) const
{
    CCheckBoxUI* box = SwitchControl(m_PaintManager, feature);
    return box && box->GetCheck();
}

void CMarrowUIFrameWnd::SetOn(const FeatureSwitch& feature, bool on)
{
    if (CCheckBoxUI* box = SwitchControl(m_PaintManager, feature))
        box->SetCheck(on, false);
}

std::wstring CMarrowUIFrameWnd::StoredValue(const FeatureSwitch& feature) const
{
    return ReadCheckValue(feature.section, L"ResInfo.ini");
}

void CMarrowUIFrameWnd::Store(const FeatureSwitch& feature, const wchar_t* value)
{
    WriteSetting(value, kSettingsFile, feature.section, L"isCheck");
}

void CMarrowUIFrameWnd::ReportFeature(int feature)
{
    if (m_dataCollector)
        m_dataCollector->AddFeature(feature);
}

bool CMarrowUIFrameWnd::GameRunning() const
{
    return FindGameProcess(theGamePath->GetGamePath() + kGameFile) != 0;
}

bool CMarrowUIFrameWnd::TellGameRunning()
{
    // The box has no owner and runs its own loop, in which the tray menu can close this window.
    const LifeToken life = m_life.Token();
    ShowMessageBox(L"Tavrin提示", L"\n    游戏运行中，无法启用或关闭此功能", 5);
    return life.Alive();
}

void CMarrowUIFrameWnd::PutGameHookInPlace()
{
    m_messageHook = InstallMessageHook(ProgramFolder());
}
