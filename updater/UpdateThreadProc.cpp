/*
 * Carries one update pass from the local manifest to the finished download, then returns the
 * dialog to a state from which another pass can start. RunPass takes the steps in order and
 * returns at the first that fails, leaving its status text as the result. The trust object given
 * to the release check goes on to the manifest fetch, so the check has to come first. EndPass
 * follows in either case and leaves the status text alone.
 */
#include "UpdateThreadProc.h"

#include "ControlUpdates.h"
#include "DeploySettings.h"
#include "FileSystem.h"
#include "MyFun.h"
#include "UpdateTexts.h"
#include "resource.h"

#include <windows.h>

namespace {

void RunPass(const CMyFun& fun, ControlUpdates& controls, std::wstring releaseUrl)
{
    const std::wstring modulePath = fun.GetModulePath();
    const std::wstring installDir = modulePath.substr(0, modulePath.rfind(L'\\')) + L"\\";
    if (releaseUrl.empty() || releaseUrl.back() != L'/')
        releaseUrl += L'/';

    // Left over from an earlier product generation.
    const std::wstring oldProgram = installDir + L"TavrinUIPro.exe";
    if (FileSystem::Exists(oldProgram))
        DeleteFileW(oldProgram.c_str());

    controls.SetText(IDC_STATUS, kStatusReadingLocal);
    if (!fun.BuildLocalManifest(installDir)) {
        controls.SetText(IDC_STATUS, kStatusLocalFailed);
        return;
    }

    controls.SetText(IDC_STATUS, kStatusReadingServer);
    // The release is known by its version file before anything of it is read.
    const DeploySettings& settings = theDeploySettings();
    ReleaseTrust trust{settings.updatePublicKey, settings.updateChannel, {}};
    // Unlike releaseUrl, updateBaseUrl gets no slash added, so the setting must already end in
    // one.
    const ReleaseCheck check =
        fun.CheckRelease(settings.updateBaseUrl + L"Version/", installDir, trust);
    if (check != ReleaseCheck::Trusted) {
        controls.SetText(IDC_STATUS,
                         check == ReleaseCheck::Refused ? kStatusUntrusted : kStatusPlanError);
        return;
    }
    std::wstring outcome;
    bool untrusted = false;
    const UpdatePlan plan = fun.GetUpdateList(releaseUrl, installDir, outcome, trust, &untrusted);
    // The plan is used only when the outcome is neither of the two words tested here.
    if (outcome == kPlanError) {
        controls.SetText(IDC_STATUS, untrusted ? kStatusUntrusted : kStatusPlanError);
    } else if (outcome == kPlanAllNew) {
        controls.SetText(IDC_STATUS, kStatusAllNew);
    } else {
        controls.Show(IDC_PROGRESS, true);
        controls.SetText(IDC_STATUS, kStatusDownloading);
        if (fun.DownloadFiles(releaseUrl, installDir, plan, controls, &untrusted)) {
            controls.SetText(IDC_STATUS, kStatusSucceeded);
            controls.SetText(IDC_BUTTON_UPDATE, kCaptionFinish);
            controls.MarkDone();
            // EndPass enables the update button but not this one, so Quit stays disabled after a
            // success.
            controls.Enable(IDC_BUTTON_QUIT, false);
        } else if (untrusted) {
            // The button caption is left as it was; only the other failure offers a retry.
            controls.SetText(IDC_STATUS, kStatusUntrusted);
        } else {
            controls.SetText(IDC_STATUS, kStatusPassFailed);
            controls.SetText(IDC_BUTTON_UPDATE, kCaptionRetry);
        }
    }
}

void EndPass(const CMyFun& fun, ControlUpdates& controls)
{
    const std::wstring modulePath = fun.GetModulePath();
    fun.DeleteManifestFiles(modulePath.substr(0, modulePath.rfind(L'\\')) + L"\\");
    controls.Enable(IDC_BUTTON_UPDATE, true);
    controls.Show(IDC_STATUS, true);
    controls.SetText(IDC_CURRENT_FILE, L"");
    controls.SetText(IDC_SPEED, kSpeedIdle);
}

} // namespace

void UpdateThreadProc(std::shared_ptr<const CMyFun> fun, std::shared_ptr<ControlUpdates> controls,
                      std::wstring releaseUrl)
{
    // Nothing may escape a thread entry. A pass cut short (only running out of memory can do
    // that) still ends like any other, so the dialog can start the next one.
    try {
        RunPass(*fun, *controls, std::move(releaseUrl));
    } catch (...) {
    }
    // A try of its own, so that an exception from RunPass does not skip the cleanup.
    try {
        EndPass(*fun, *controls);
    } catch (...) {
    }
}
