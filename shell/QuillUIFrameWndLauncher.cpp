// The main window's side of the game launcher: the start-game action, the game-path chooser and
// the feature switches with their settings.

#include "QuillUIFrameWnd.h"

#include "CCheckBoxUI.h"
#include "CFindPathWnd.h"
#include "CheckValue.h"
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

CCheckBoxUI* SwitchControl(CPaintManagerUI& manager, const wchar_t* name)
{
    CControlUI* control = manager.FindControl(name);
    return control ? static_cast<CCheckBoxUI*>(control->GetInterface(L"CheckBox")) : nullptr;
}

} // namespace

void CMarrowUIFrameWnd::StartGame()
{
    std::wstring folder = ReadSetting(L"path", kSettingsFile, L"gamepath");
    if (!FolderHoldsGame(folder)) {
        folder = theGamePath->GetGamePath();
        if (!FolderHoldsGame(folder) && !IsGamePathConfirmed() && !EnsureGamePath(*theGamePath))
            return;
        folder = theGamePath->GetGamePath();
        WriteSetting(folder, kSettingsFile, L"gamepath", L"path");
    }

    const std::wstring programFolder = ProgramFolder();
    if (m_interaction &&
        m_interaction->LaunchGame(programFolder, m_hWnd, folder.substr(0, kMaxGameFolder),
                                  kGameFile)) {
        if (m_startButton) {
            m_startButton->SetEnabled(false);
            m_startButton->SetForeImage(L"启动游戏0.png");
        }
        SendMessageW(WM_SYSCOMMAND, SC_MINIMIZE);
    }

    // The game-side library takes the switches whether or not this start worked: the game may
    // already be running.
    auto state = [this](const wchar_t* name) {
        CCheckBoxUI* box = SwitchControl(m_PaintManager, name);
        return box && box->GetCheck() ? 1 : 0;
    };
    HandSwitchesToGameData(programFolder, {state(L"UICheckGuoti"), state(L"UICheckShiju"),
                                           state(L"UICheckQiuku"), state(L"UICheckRuyao")});
}

void CMarrowUIFrameWnd::ChooseGamePath()
{
    // Only the folder matters here; the chooser has already stored it in the game-path service.
    CFindPathWnd::Run(*theGamePath, m_hWnd);
}

// The kit flips a check box after its click handlers have run: the handlers see the state from
// before the click, and one that must keep the state sets the opposite for the flip to undo.
void CMarrowUIFrameWnd::OnFeatureSwitch(CControlUI* sender, const FeatureSwitch& feature)
{
    auto* box = static_cast<CCheckBoxUI*>(sender->GetInterface(L"CheckBox"));
    if (!box)
        return;
    if (FindGameProcess(theGamePath->GetGamePath() + kGameFile)) {
        ShowMessageBox(L"Tavrin提示", L"\n    游戏运行中，无法启用或关闭此功能", 5);
        box->SetCheck(!box->GetCheck(), false);
        return;
    }
    if (box->GetCheck()) {
        WriteSetting(L"0", kSettingsFile, feature.section, L"isCheck");
    } else {
        WriteSetting(L"1", kSettingsFile, feature.section, L"isCheck");
        if (m_dataCollector)
            m_dataCollector->AddFeature(feature.feature);
    }
}

void CMarrowUIFrameWnd::OnOverlaySwitch(CControlUI* sender)
{
    // The event overlay comes with its own window. Until then a switch that is on (restored from
    // the settings) goes off as usual, and one that is off stays off, as after a closed overlay.
    auto* box = static_cast<CCheckBoxUI*>(sender->GetInterface(L"CheckBox"));
    if (box && !box->GetCheck())
        box->SetCheck(true, false);
}

void CMarrowUIFrameWnd::ClearFeatureSwitches()
{
    for (const FeatureSwitch& feature : kFeatureSwitches)
        if (CCheckBoxUI* box = SwitchControl(m_PaintManager, feature.name))
            box->SetCheck(false, false);
}

void CMarrowUIFrameWnd::RestoreFeatureSwitches()
{
    for (const FeatureSwitch& feature : kFeatureSwitches)
        if (CCheckBoxUI* box = SwitchControl(m_PaintManager, feature.name))
            box->SetCheck(IsCheckValueOn(ReadCheckValue(feature.section, L"ResInfo.ini")),
                          false);

    // A stored overlay switch puts the game-side hook in place; the overlay itself stays closed.
    if (CCheckBoxUI* overlay = SwitchControl(m_PaintManager, L"UIDPS"); overlay && overlay->GetCheck())
        m_messageHook = InstallMessageHook(ProgramFolder());

    m_selectedServerAddress =
        theServerList.AddressOf(ReadSetting(L"lastServer", kSettingsFile, L"PingSet"));
    if (ReadSetting(L"xuanfuTurn", kSettingsFile, L"PingSet") == L"1")
        PostMessageW(kOpenPingMessage);
}
