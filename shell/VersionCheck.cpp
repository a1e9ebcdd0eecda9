#include "VersionCheck.h"

#include "DeploySettings.h"
#include "DownloadFile.h"
#include "Log.h"
#include "SignatureCheck.h"
#include "TextUtil.h"
#include "WholeFile.h"

#include <windows.h>
#include <shellapi.h>

namespace {

void Trace(const wchar_t* marker)
{
    if (theLog)
        theLog->Write(LogInter, marker, true);
}

} // namespace

int CheckVersion(const std::wstring& programFolder, const std::wstring& versionFolderAddress,
                 std::wstring& serverVersion, std::wstring& localVersion)
{
    const DeploySettings& settings = theDeploySettings();
    return CheckVersion(programFolder, versionFolderAddress, serverVersion, localVersion,
                        settings.updatePublicKey, settings.updateChannel);
}

int CheckVersion(const std::wstring& programFolder, const std::wstring& versionFolderAddress,
                 std::wstring& serverVersion, std::wstring& localVersion,
                 const std::string& publicKey, const std::string& channel)
{
    serverVersion.clear();
    localVersion.clear();
    std::wstring localFile = programFolder;
    if (!localFile.empty() && localFile.back() != L'\\')
        localFile += L'\\';
    localFile += L"server_version.ini";
    if (DownloadFile(versionFolderAddress + L"server_version.ini", localFile, nullptr, nullptr,
                     false) != DOWNLOAD_OK)
        return -1;
    localVersion = ReadLocalVersion();
    // Read once: the signature is checked on these very bytes and the version taken from them.
    // Beyond the limit the file counts as damaged.
    std::string content;
    const bool readable = ReadWholeFile(localFile, content, kVersionFileLimit);
    if (!publicKey.empty()) {
        // Fetched beside the file and gone again once read: only the verdict matters.
        const std::wstring signatureFile = localFile + L".sig";
        const bool fetched = DownloadFile(versionFolderAddress + L"server_version.ini.sig",
                                          signatureFile, nullptr, nullptr, false) == DOWNLOAD_OK;
        std::string signature;
        const bool signatureRead =
            fetched && ReadWholeFile(signatureFile, signature, kSignatureLimit);
        DeleteFileW(signatureFile.c_str());
        if (!readable || !signatureRead ||
            !VerifyReleaseFile(kVersionFileKind, channel, ReleaseVersionText(content), content,
                               signature, publicKey)) {
            // Whoever forged it must not reach the updater; the program runs as it is.
            Trace(fetched ? L"version file signature invalid, no update prompt \n"
                          : L"version file signature missing, no update prompt \n");
            return 0;
        }
    }
    if (!readable)
        return 0;
    serverVersion = ServerVersionText(content);
    return CompareVersions(serverVersion, localVersion) == 1 ? 1 : 0;
}

std::wstring ServerVersionText(const std::string& content)
{
    return FileCodePageToWide(LastNonEmptyLine(content));
}

// The running executable's own file: a copy of the program found elsewhere on the search path
// could carry another version.
std::wstring ReadLocalVersion()
{
    return ReadFileVersionText(ProgramPath());
}

int CompareVersions(const std::wstring& server, const std::wstring& local)
{
    return CompareVersions(WideToFileCodePage(server), WideToFileCodePage(local));
}

bool StartUpdater(const std::wstring& programFolder)
{
    const std::wstring updater = programFolder + L"\\" + kUpdaterProgram;
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", updater.c_str(), nullptr, programFolder.c_str(), SW_SHOWNORMAL));
    return result > 32;
}
