#pragma once

// The companion's main window and its hub: the skinned window of "skin.xml" with the news page,
// the feature switches, the start-game button and the tray icon. It owns the long-lived services
// (usage reporter, interaction service, local user configuration), opens every other window and
// answers the messages of MainWindowMessages.h. It deletes itself once its window is gone.

#include "CButtonUI.h"
#include "CLoginFrameWnd.h"
#include "CPaintManagerUI.h"
#include "CWebBrowserUI.h"
#include "CWindowWnd.h"
#include "GameLauncher.h"
#include "GameLibraries.h"
#include "Handles.h"
#include "LifeToken.h"
#include "MainWindowMessages.h"
#include "WorkerThread.h"

#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <string>

class CDataCollector;
class CGwXuanfuWnd;
class ClockSyncWorkers;
class CFuncInteraction;
class LatencyMeasurer;
class LocalUserInfo;

class CMarrowUIFrameWnd : public CWindowWnd,
                          public INotifyUI,
                          private LauncherHost,
                          private SignInOwner {
  public:
    CMarrowUIFrameWnd();
    ~CMarrowUIFrameWnd() override;

    // The three-part version shown in the version label and the About window; set before the
    // window is created.
    void SetVersionText(std::wstring version) { m_versionText = std::move(version); }

    void Notify(TNotifyUI& msg) override;

  protected:
    LPCTSTR GetWindowClassName() const override { return L"TavrinUIFram"; }
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

  private:
    LRESULT OnCreate();
    int CreateDataInfo();
    void AddTrayIcon();
    void InitWindow();
    void OnClick(TNotifyUI& msg);
    void OnMenuItem(const std::wstring& item);
    void OnTrayIcon(LPARAM mouseMessage);
    LRESULT OnNcHitTest(LPARAM lParam);
    void OnGameEnded();
    void ShowHomeTab();
    void SignOut();
    void DeleteAvatarFile();

    // The account area and the sign-in window.
    void OpenSignInWindow();
    void ShowSignedOut();
    void OnSignedIn(const SignInResult& result) override;
    void OnSignInFailed() override;
    void OnSignInWindowClosed() override;
    void OnSignInSystemClose() override;

    void CloseOrMinimise();
    void MinimiseToTray();
    void CloseProgram();
    void CheckForUpdates();

    // The game launcher's side of the window.
    void StartGame();
    void ClearFeatureSwitches() { m_launcher.ClearSwitches(); }
    void RestoreFeatureSwitches();
    // The stored last server's address from the server list, empty without a match.
    void SelectStoredServer();
    void OpenPingWindow();
    void ChooseGamePath();

    // The switches' boxes and what follows from them, for the launcher's rules.
    bool IsOn(const FeatureSwitch& feature) const override;
    void SetOn(const FeatureSwitch& feature, bool on) override;
    std::wstring StoredValue(const FeatureSwitch& feature) const override;
    void Store(const FeatureSwitch& feature, const wchar_t* value) override;
    void ReportFeature(int feature) override;
    bool GameRunning() const override;
    bool TellGameRunning() override;
    void PutGameHookInPlace() override;

    // The event overlay's switch: runs the overlay modally from the click; a further click
    // closes it.
    void OnOverlaySwitch();
    // Closes an open overlay; true when there was one.
    bool CloseOverlay();

    std::wstring m_userName;
    std::wstring m_accountNumber;
    bool m_existingConfiguration = false;
    std::wstring m_versionText;
    CPaintManagerUI m_PaintManager;
    bool m_signedIn = false;
    bool m_signInOpen = false;
    HWND m_screenshotsWindow = nullptr;
    HWND m_signInWindow = nullptr;
    CButtonUI* m_startButton = nullptr;
    CWebBrowserUI* m_webBrowser = nullptr;
    CControlUI* m_settingButton = nullptr;
    CWebBrowserEventHandler m_webEvents;
    std::unique_ptr<CDataCollector> m_dataCollector;
    std::unique_ptr<CFuncInteraction> m_interaction;
    std::unique_ptr<LocalUserInfo> m_userInfo;
    std::unique_ptr<LatencyMeasurer> m_latencyMeasurer;
    MessageHook m_messageHook;
    std::wstring m_selectedServerAddress;
    HWND m_overlayWindow = nullptr;
    CGwXuanfuWnd* m_overlay = nullptr;
    // Outlives every overlay: the overlay's close button starts a synchronisation just before
    // it goes.
    std::unique_ptr<ClockSyncWorkers> m_clockSync;
    IconHandle m_trayPicture; // declared first: the icon leaves the tray before it goes
    TrayIcon m_trayIcon;
    // Adds the tray icon while the window is shown.
    WorkerThread m_trayWorker;
    GameLauncher m_launcher{*this};
    // Expires with the object. A handler that runs a nested loop (a message box, a chooser) checks
    // it afterwards: the player may have closed the window meanwhile, and the object with it.
    Lifetime m_life;
};
