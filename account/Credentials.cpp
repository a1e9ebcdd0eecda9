/*
 * Keeps the remembered sign-in in a profile file, scrambling the password on the way in and
 * unscrambling it on the way out. ChangeStoredCredentials turns the decision made after a sign-in
 * attempt into a save, a deletion or nothing, while LoadCredentials is the reading side. Both
 * directions share one scrambler, because a password saved under one key reads back only under the
 * same key.
 */
#include "Credentials.h"

#include "DeploySettings.h"
#include "FileSystem.h"
#include "Handles.h"
#include "PasswordScrambler.h"
#include "TextUtil.h"

#include <windows.h>

namespace {

constexpr wchar_t kSection[] = L"LOGIN";
constexpr DWORD kValueLimit = 512;

// Built once, on the first call, so the deployment settings must be ready by then.
const PasswordScrambler& Scrambler()
{
    static const PasswordScrambler scrambler(theDeploySettings().passwordKey);
    return scrambler;
}

std::wstring ReadValue(const std::wstring& path, const wchar_t* key)
{
    // A longer value is cut to 511 characters, as the terminating zero takes the last place.
    wchar_t value[kValueLimit] = {};
    GetPrivateProfileStringW(kSection, key, L"", value, kValueLimit, path.c_str());
    return value;
}

} // namespace

std::wstring CredentialsFilePath()
{
    const std::wstring folder = UserDataFolder();
    return folder.empty() ? std::wstring() : folder + L"\\marrowuserlogin\\logininfo.ini";
}

std::wstring ScramblePassword(const std::wstring& password)
{
    AnsiTextHolder holder;
    return holder.ToWide(Scrambler().Scramble(holder.ToAnsi(password)));
}

std::wstring UnscramblePassword(const std::wstring& hex)
{
    AnsiTextHolder holder;
    return holder.ToWide(Scrambler().Unscramble(holder.ToAnsi(hex)));
}

bool SaveCredentials(const std::wstring& path, const std::wstring& userName,
                     const std::wstring& password)
{
    const std::size_t cut = path.rfind(L'\\');
    // A bare file name has no backslash and so no folder to create.
    if (cut != std::wstring::npos)
        CreateFolderPath(path.substr(0, cut));
    // A fresh, empty file: nothing of an earlier one survives, and an ANSI file stays ANSI.
    if (!UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)))
        return false;
    const bool written =
        WritePrivateProfileStringW(kSection, L"Username", userName.c_str(), path.c_str()) &&
        WritePrivateProfileStringW(kSection, L"EncryptPwd", ScramblePassword(password).c_str(),
                                   path.c_str());
    // Push the profile cache out to the file now.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
    // Only the two value writes decide the result; that of the flush is ignored.
    return written;
}

std::optional<StoredCredentials> LoadCredentials(const std::wstring& path)
{
    // GetPrivateProfileStringW yields the default text for a missing file just as for a missing
    // key, so the two cases are told apart here.
    if (!FileSystem::Exists(path))
        return std::nullopt;
    return StoredCredentials{ReadValue(path, L"Username"),
                             UnscramblePassword(ReadValue(path, L"EncryptPwd"))};
}

void ForgetCredentials(const std::wstring& path)
{
    DeleteFileW(path.c_str());
}

void ChangeStoredCredentials(const std::wstring& path, StoredCredentialsChange change,
                             const std::wstring& userName, const std::wstring& password)
{
    switch (change) {
    case StoredCredentialsChange::Save:
        SaveCredentials(path, userName, password);
        return;
    case StoredCredentialsChange::Forget:
        ForgetCredentials(path);
        return;
    case StoredCredentialsChange::Keep:
        return;
    }
}
