/*
 * Replaces a folder's access list with one given as SDDL text. SetInstalledAccessList builds the
 * entries around the SID from OwnUserSid and hands them to SetFolderAccessList, which applies
 * them.
 */
#include "FolderAccessList.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

std::wstring OwnUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::wstring();
    // Receives the TOKEN_USER structure and the SID it points to, so the buffer must outlive the
    // conversion to text.
    BYTE buffer[256];
    DWORD size = 0;
    std::wstring text;
    wchar_t* sid = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
        text = sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return text;
}

bool SetFolderAccessList(const std::wstring& folder, const std::wstring& entries)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // "D:" starts the access list and "P" protects it from inherited entries.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            (L"D:P" + entries).c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    const bool set =
        GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) &&
        SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, list, nullptr) == ERROR_SUCCESS;
    // The list points into the descriptor, so this may be freed only after the list has been
    // applied.
    LocalFree(descriptor);
    return set;
}

bool SetInstalledAccessList(const std::wstring& folder, const wchar_t* everyone)
{
    const std::wstring me = OwnUserSid();
    if (me.empty())
        return false;
    // OICI passes each entry on to files and subfolders; FA grants full access.
    return SetFolderAccessList(folder, L"(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + me +
                                           L")" + everyone);
}
