#include "VersionCheck.h"

#include "FileSystem.h"
#include "Log.h"
#include "SignatureCheck.h"
#include "TextUtil.h"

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
                 std::wstring& serverVersion, std::wstring& localVersion,
                 const std::string& publicKey, const std::string& channel)
{
    return CheckFetchedVersion(programFolder,
                               FetchVersionFiles(versionFolderAddress, !publicKey.empty()),
                               serverVersion, localVersion, publicKey, channel);
}

VersionFiles FetchVersionFiles(CHttpRequest& request, const std::wstring& versionFolderAddress,
                               bool withSignature)
{
    VersionFiles files;
    files.version =
        FetchSmall(request, versionFolderAddress + L"server_version.ini", kVersionFileLimit);
    // Without the version file the check ends before it would look at a signature.
    if (withSignature && files.version.result != FetchResult::Failed)
        files.signature =
            FetchSmall(request, versionFolderAddress + L"server_version.ini.sig", kSignatureLimit);
    return files;
}

VersionFiles FetchVersionFiles(const std::wstring& versionFolderAddress, bool withSignature)
{
    CHttpRequest request;
    VersionFiles files = FetchVersionFiles(request, versionFolderAddress, withSignature);
    request.Close();
    return files;
}

int CheckFetchedVersion(const std::wstring& programFolder, const VersionFiles& files,
                        std::wstring& serverVersion, std::wstring& localVersion,
                        const std::string& publicKey, const std::string& channel)
{
    serverVersion.clear();
    localVersion.clear();
    // An empty file is no answer either, as the download of the file always counted it.
    if (files.version.result == FetchResult::Failed ||
        (files.version.result == FetchResult::Fetched && files.version.bytes.empty()))
        return -1;
    // The fetched file stays in the program folder, as players and support have always found it;
    // nothing reads it back, so a failed write changes nothing.
    std::wstring localFile = programFolder;
    if (!localFile.empty() && localFile.back() != L'\\')
        localFile += L'\\';
    FileSystem::WriteWholeFile(localFile + L"server_version.ini", files.version.bytes);
    localVersion = ReadLocalVersion();
    // The signature is checked on these very bytes and the version taken from them. Beyond the
    // limit the file counts as damaged.
    const std::string& content = files.version.bytes;
    const bool readable = files.version.result == FetchResult::Fetched;
    if (!publicKey.empty()) {
        const bool fetched = files.signature.result != FetchResult::Failed;
        if (!readable || files.signature.result != FetchResult::Fetched ||
            !VerifyReleaseFile(kVersionFileKind, channel, ReleaseVersionText(content), content,
                               files.signature.bytes, publicKey)) {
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
