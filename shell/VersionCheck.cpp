#include "VersionCheck.h"

#include "DeploySettings.h"
#include "DownloadFile.h"
#include "Log.h"
#include "SignatureCheck.h"
#include "TextUtil.h"
#include "WholeFile.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <vector>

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
    return CheckVersion(programFolder, versionFolderAddress, serverVersion, localVersion,
                        theDeploySettings().updatePublicKey);
}

bool VersionFileSigned(const std::wstring& path, const std::wstring& signaturePath,
                       const std::string& publicKey)
{
    std::string content, signature;
    return ReadWholeFile(path, content) && ReadWholeFile(signaturePath, signature) &&
           VerifyDetached(content, signature, publicKey);
}

int CheckVersion(const std::wstring& programFolder, const std::wstring& versionFolderAddress,
                 std::wstring& serverVersion, std::wstring& localVersion,
                 const std::string& publicKey)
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
    if (!publicKey.empty()) {
        // Fetched beside the file and gone again once checked: only the verdict matters.
        const std::wstring signatureFile = localFile + L".sig";
        const bool fetched = DownloadFile(versionFolderAddress + L"server_version.ini.sig",
                                          signatureFile, nullptr, nullptr, false) == DOWNLOAD_OK;
        const bool valid = fetched && VersionFileSigned(localFile, signatureFile, publicKey);
        DeleteFileW(signatureFile.c_str());
        if (!valid) {
            // Whoever forged it must not reach the updater; the program runs as it is.
            Trace(fetched ? L"version file signature invalid, no update prompt \n"
                          : L"version file signature missing, no update prompt \n");
            localVersion = ReadLocalVersion();
            return 0;
        }
    }
    serverVersion = ReadServerVersion(localFile);
    localVersion = ReadLocalVersion();
    return CompareVersions(serverVersion, localVersion) == 1 ? 1 : 0;
}

std::wstring ReadServerVersion(const std::wstring& path)
{
    std::string content;
    if (!ReadWholeFile(path, content))
        return std::wstring();
    return FileCodePageToWide(LastNonEmptyLine(content));
}

// The running executable's own file: a copy of the program found elsewhere on the search path
// could carry another version.
std::wstring ReadLocalVersion()
{
    return ReadFileVersionText(ProgramPath());
}

std::wstring ReadFileVersionText(const std::wstring& path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return std::wstring();
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return std::wstring();

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation))
        return std::wstring();

    wchar_t name[64];
    swprintf(name, 64, L"\\StringFileInfo\\%04x%04x\\FILEVERSION", translation->language,
             translation->codePage);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(data.data(), name, reinterpret_cast<void**>(&text), &length) ||
        length == 0 || !text)
        return std::wstring();
    return std::wstring(text);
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
