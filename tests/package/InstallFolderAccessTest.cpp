// A folder chosen at install, outside Program Files, that standard users could write to before:
// after the installer ran, a standard user can neither create nor change a file in it, so nothing
// can be planted beside the companion, which runs elevated.
//
// Windows only (Wine does not enforce access lists on files: there it reports itself skipped). Run
// it elevated, with ORVANE_PACKAGE_OUT naming the folder where tools/package wrote the 64-bit
// installer. A machine with an installation of its own is left alone (skipped too).
#include "Files.h"
#include "Handles.h"
#include "SystemCalls.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane";

bool Elevated()
{
    UniqueHandle token;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    return OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()) &&
           GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

bool Installed()
{
    RegistryKey key;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_64KEY,
                         key.Receive()) == ERROR_SUCCESS;
}

std::wstring FindSetup(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    FindHandle search{FindFirstFileW((folder + L"\\Orvane-*-x86_64-setup.exe").c_str(), &found)};
    return search ? folder + L"\\" + found.cFileName : std::wstring();
}

// Runs a command line and waits for it; its exit code, or -1.
long RunCommand(std::wstring commandLine, DWORD timeoutMs)
{
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return -1;
    UniqueHandle process{started.hProcess};
    UniqueHandle thread{started.hThread};
    DWORD code = 0;
    if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.Get(), &code))
        return -1;
    return static_cast<long>(code);
}

// This process's token with the Administrators group for deny only and no privileges: what the
// process of a standard user holds.
UniqueHandle StandardUserToken()
{
    UniqueHandle own;
    UniqueHandle restricted;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, own.Receive()) ||
        !CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size))
        return restricted;
    SID_AND_ATTRIBUTES denyOnly = {administrators, 0};
    CreateRestrictedToken(own.Get(), DISABLE_MAX_PRIVILEGE, 1, &denyOnly, 0, nullptr, 0, nullptr,
                          restricted.Receive());
    return restricted;
}

// Opens `path` for writing as `token` would (CREATE_NEW: a new file, removed again); 0 when that
// works, else the error.
DWORD WriteAs(HANDLE token, const std::wstring& path, DWORD disposition)
{
    if (!ImpersonateLoggedOnUser(token))
        return GetLastError();
    UniqueHandle file{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)};
    const DWORD error = file ? 0 : GetLastError();
    RevertToSelf();
    file.Reset();
    if (error == 0 && disposition == CREATE_NEW)
        DeleteFileW(path.c_str());
    return error;
}

// The test's installation folder, uninstalled and removed at the end whatever happened.
class ChosenFolder {
  public:
    ChosenFolder()
    {
        wchar_t drive[MAX_PATH] = L"C:";
        GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
        m_path =
            std::wstring(drive) + L"\\OrvaneAccessTest-" + std::to_wstring(GetCurrentProcessId());
    }
    ~ChosenFolder()
    {
        if (FileExists(m_path + L"\\uninstall.exe")) {
            // The uninstaller copies itself away and returns at once.
            RunCommand(L"\"" + m_path + L"\\uninstall.exe\" /S /REMOVEDATA", 60000);
            for (int i = 0; i < 300 && FolderExists(m_path); ++i)
                Sleep(100);
        }
        RemoveDirectoryW(m_path.c_str());
    }
    ChosenFolder(const ChosenFolder&) = delete;
    ChosenFolder& operator=(const ChosenFolder&) = delete;

    // Made writable for every user, as a folder a player made for it may be.
    bool Create() const
    {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:P(A;OICI;FA;;;BU)(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", SDDL_REVISION_1,
                &descriptor, nullptr))
            return false;
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
        const bool created = CreateDirectoryW(m_path.c_str(), &attributes) != FALSE;
        LocalFree(descriptor);
        return created;
    }
    const std::wstring& Path() const { return m_path; }

  private:
    std::wstring m_path;
};

TEST(InstallFolderAccess, AStandardUserCannotCreateOrChangeAFileInAFolderChosenAtInstall)
{
    if (RunningUnderWine())
        GTEST_SKIP()
            << "Wine does not enforce access lists on files; run this test on Windows, elevated, "
               "with ORVANE_PACKAGE_OUT naming the folder of the 64-bit installer";
    ASSERT_TRUE(Elevated()) << "run elevated: the installer needs administrator rights";
    const wchar_t* out = _wgetenv(L"ORVANE_PACKAGE_OUT");
    ASSERT_NE(out, nullptr) << "ORVANE_PACKAGE_OUT must name tools/package's output folder";
    const std::wstring setup = FindSetup(out);
    ASSERT_FALSE(setup.empty()) << "no Orvane-*-x86_64-setup.exe in the folder ORVANE_PACKAGE_OUT";
    if (Installed())
        GTEST_SKIP() << "Orvane is installed on this machine; the test would replace its entry";

    ChosenFolder folder;
    ASSERT_TRUE(folder.Create());
    const UniqueHandle standardUser = StandardUserToken();
    ASSERT_TRUE(standardUser.Valid());
    // The stand-in for a standard user can write there before the installation.
    ASSERT_EQ(WriteAs(standardUser.Get(), folder.Path() + L"\\planted.txt", CREATE_NEW), 0u);

    ASSERT_EQ(RunCommand(L"\"" + setup + L"\" /S /NODESKTOP /D=" + folder.Path(), 300000), 0);
    ASSERT_TRUE(FileExists(folder.Path() + L"\\Orvane.exe"));

    const struct {
        const wchar_t* name;
        DWORD disposition;
    } attempts[] = {
        {L"winmm.dll", CREATE_NEW},          {L"choice.exe", CREATE_NEW},
        {L"user\\oleacc.dll", CREATE_NEW},   {L"skin\\planted.txt", CREATE_NEW},
        {L"libLog_VC90.dll", OPEN_EXISTING}, {L"deploy.ini", OPEN_EXISTING},
        {L"ca-bundle.crt", OPEN_EXISTING},
    };
    for (const auto& attempt : attempts)
        EXPECT_EQ(
            WriteAs(standardUser.Get(), folder.Path() + L"\\" + attempt.name, attempt.disposition),
            static_cast<DWORD>(ERROR_ACCESS_DENIED))
            << testing::PrintToString(std::wstring(attempt.name));
}

} // namespace
