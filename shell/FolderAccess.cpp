/*
 * Translates Windows security data into the plain types that the access rule works on.
 * ReadFolderSecurity fetches a descriptor by path and hands it to FolderSecurityOf, which copies
 * the owner and each entry as text and flags. The elevation check is independent of both and looks
 * only at the process token.
 */
#include "FolderAccess.h"

#include "Handles.h"
#include "TextUtil.h"

#include <aclapi.h>
#include <sddl.h>

namespace {

std::string SidText(PSID sid)
{
    wchar_t* text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text))
        return std::string();
    // The system allocates this string with LocalAlloc, so it needs an owner that outlives the
    // conversion below.
    const LocalMemory owner(text);
    return WideToUtf8(text);
}

AccessEntry EntryOf(const ACE_HEADER* header)
{
    AccessEntry entry;
    entry.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
    // Allowed and denied entries share their layout; other kinds (object, callback, audit)
    // are kept as Other.
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
        const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
        entry.kind = header->AceType == ACCESS_ALLOWED_ACE_TYPE ? AccessEntry::Kind::Allow
                                                                : AccessEntry::Kind::Deny;
        entry.mask = ace->Mask;
        // SidStart is only the first DWORD of the SID, which continues in place behind it, so its
        // address serves as the SID pointer.
        entry.sid = SidText(const_cast<DWORD*>(&ace->SidStart));
    }
    return entry;
}

} // namespace

std::optional<FolderSecurity> FolderSecurityOf(PSECURITY_DESCRIPTOR descriptor)
{
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    BOOL present = FALSE;
    PACL list = nullptr;
    BOOL listDefaulted = FALSE;
    if (!descriptor || !GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &list, &listDefaulted))
        return std::nullopt;
    FolderSecurity security;
    // A descriptor without an owner gives a null SID here, which becomes an empty text.
    security.owner = SidText(owner);
    // No list at all, or a null one: nothing restricts access.
    security.hasAccessList = present && list;
    if (!security.hasAccessList)
        return security;
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* ace = nullptr;
        // One unreadable entry discards the whole result, because a partial list could hide a
        // grant or a denial.
        if (!GetAce(list, i, &ace))
            return std::nullopt;
        security.accessList.push_back(EntryOf(static_cast<const ACE_HEADER*>(ace)));
    }
    return security;
}

std::optional<FolderSecurity> ReadFolderSecurity(const std::wstring& folder)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    // The owner and list pointers lead into this one block, so it must stay allocated until
    // FolderSecurityOf has copied them.
    const LocalMemory owner(descriptor);
    return FolderSecurityOf(descriptor);
}

bool RunsElevated()
{
    UniqueHandle token;
    // A token that cannot be opened or queried counts as not elevated.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
        return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    return GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}
