// The companion's entry point: one copy at a time, the version check before anything else, the
// main window, the message loop and an orderly shutdown.

#include "CPaintManagerUI.h"
#include "CrashReportFolder.h"
#include "DeploySettings.h"
#include "Function.h"
#include "Handles.h"
#include "LoadedLibrary.h"
#include "Log.h"
#include "QuillUIFrameWnd.h"
#include "ServerAddressFile.h"
#include "ServerListStartup.h"
#include "ShowMessageBox.h"
#include "StartupFetches.h"
#include "TextUtil.h"
#include "VersionCheck.h"
#include "WritableFolderWarning.h"

#include <windows.h>
#include <objbase.h>

#include <new>

namespace {

// Owns a handle for start-up; closing it lets the next copy start.
class InstanceMutex {
  public:
    InstanceMutex() : m_handle(CreateMutexW(nullptr, FALSE, L"QuillRunOnlyOneInstance_GW2"))
    {
        m_alreadyRunning = !m_handle || GetLastError() == ERROR_ALREADY_EXISTS;
    }

    bool AlreadyRunning() const { return m_alreadyRunning; }
    void Release() { m_handle.Reset(); }

  private:
    UniqueHandle m_handle;
    bool m_alreadyRunning;
};

void Trace(const wchar_t* marker)
{
    theLog->Write(LogInter, marker, true);
}

enum class VersionOutcome { Run, End };

// Compares the program's version with the published one and asks about a newer one. On Run,
// `shownVersion` holds the program's version as the player sees it.
VersionOutcome CheckVersionAndPrompt(const std::wstring& programFolder, const VersionFiles& files,
                                     std::wstring& shownVersion)
{
    std::wstring serverVersion, localVersion;
    const DeploySettings& settings = theDeploySettings();
    const int result = CheckFetchedVersion(programFolder, files, serverVersion, localVersion,
                                           settings.updatePublicKey, settings.updateChannel);
    if (result == -1) {
        ShowMessageBox(kNetworkErrorTitle, kNetworkErrorText, 5);
        return VersionOutcome::End;
    }
    serverVersion = CutAtLastDot(serverVersion);
    localVersion = CutAtLastDot(localVersion);
    if (result == 1 &&
        ShowMessageBox(kUpdatePromptTitle, UpdatePromptText(serverVersion, localVersion).c_str(),
                       2) == 1) {
        StartUpdater(programFolder);
        return VersionOutcome::End;
    }
    shownVersion = localVersion;
    return VersionOutcome::Run;
}

// The crash reporter beside the program, when there is one, is told once that the program ends.
void HandOverToCrashReporter(const std::wstring& programFolder)
{
    LoadedLibrary reporter(programFolder, L"CrashRpt.dll");
    using Entry = int(WINAPI*)();
    if (const auto handOver = reporter.Export<Entry>(9)) {
        handOver();
        // What it set up stays in place until the process is gone.
        reporter.KeepLoaded();
    }
}

// What the process created before the entry point goes last, in this order.
int EndProcess()
{
    delete theGamePath;
    theGamePath = nullptr;
    delete theLog;
    theLog = nullptr;
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // The program runs elevated and its folder may be writable by others: from here on nothing
    // is loaded from it by a bare name. Nothing before this point loads a library.
    LoadLibrariesFromSystem32Only();
    CPaintManagerUI::SetInstance(instance);

    InstanceMutex mutex;
    if (mutex.AlreadyRunning()) {
        // The running copy is left alone.
        ShowMessageBox(L"Tavrin提示", L"\n  激战2Tavrin已经在运行，请勿重复运行。", 5);
        return 0;
    }

    // The server's answers travel while the window is prepared.
    StartupFetches fetches(theServerBase, !theDeploySettings().updatePublicKey.empty());

    CPaintManagerUI::SetResourcePath((CPaintManagerUI::GetInstancePath() + L"skin").c_str());
    CPaintManagerUI::SetResourceZip(L"OrvaneUI.ui", false);

    ComInitScope com(COINIT_APARTMENTTHREADED);
    if (!com.Succeeded())
        return 0;
    CreateCrashReportFolder();
    const std::wstring programFolder = ProgramFolder();
    WarnWhenProgramFolderIsWritable(programFolder);

    auto* mainWindow = new (std::nothrow) CMarrowUIFrameWnd();
    if (!mainWindow)
        return 0;

    std::wstring version;
    if (CheckVersionAndPrompt(programFolder, fetches.Files().version, version) ==
        VersionOutcome::End) {
        delete mainWindow;
        return 0;
    }
    Trace(L"versi end \n");
    Trace(L"show wod begin \n");
    mainWindow->SetVersionText(version);

    LoadServerListAtStartup(fetches.Files().serverList);

    // Without extended styles, so that the window has its task-bar button; the skin sets its size.
    if (!mainWindow->Create(nullptr, L"激战2Tavrin", WS_OVERLAPPEDWINDOW, 0)) {
        // The object may already have deleted itself with a window that failed half-way; the
        // process ends either way.
        return 0;
    }
    mainWindow->CenterWindow();
    mainWindow->ShowWindow(true);
    // Painted now, before whatever is already queued for it; the news page waits for this first
    // paint.
    UpdateWindow(mainWindow->GetHWND());
    Trace(L"show wod over \n");

    CPaintManagerUI::MessageLoop();
    Trace(L"msg loop over \n");

    mutex.Release();
    HandOverToCrashReporter(programFolder);
    com.End();
    Trace(L"shutdown over \n");
    return EndProcess();
}
