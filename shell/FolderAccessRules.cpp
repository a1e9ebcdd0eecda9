#include "FolderAccessRules.h"

#include <algorithm>
#include <array>

namespace {

// The groups of every standard user's token.
constexpr std::array<const char*, 4> kStandardUserGroups = {
    "S-1-1-0",      // Everyone
    "S-1-5-11",     // Authenticated Users
    "S-1-5-32-545", // Users
    "S-1-5-4",      // Interactive
};
// Entries for it replace the owner's implicit rights.
constexpr char kOwnerRights[] = "S-1-3-4";

// Folder rights, as the system numbers them.
constexpr std::uint32_t kAddFile = 0x2;
constexpr std::uint32_t kAddSubfolder = 0x4;
constexpr std::uint32_t kDeleteChild = 0x40;
constexpr std::uint32_t kReadControl = 0x20000;
constexpr std::uint32_t kWriteDac = 0x40000;
constexpr std::uint32_t kWriteOwner = 0x80000;
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kGenericWrite = 0x40000000;

// Each of these lets its holder put a file of their own where the program will load it, at once
// or after granting it to themselves.
constexpr std::uint32_t kPlantingRights =
    kAddFile | kAddSubfolder | kDeleteChild | kWriteDac | kWriteOwner | kGenericAll | kGenericWrite;

bool IsStandardUserGroup(const std::string& sid)
{
    return std::any_of(kStandardUserGroups.begin(), kStandardUserGroups.end(),
                       [&](const char* group) { return sid == group; });
}

} // namespace

bool StandardUsersMayWrite(const FolderSecurity& folder)
{
    if (!folder.hasAccessList)
        return true;
    const bool ownedByStandardUsers = IsStandardUserGroup(folder.owner);
    bool ownerRightsListed = false;
    std::uint32_t granted = 0;
    std::uint32_t denied = 0;
    for (const AccessEntry& entry : folder.accessList) {
        // Inherit-only entries are templates for what is created inside.
        if (entry.inheritOnly || entry.kind == AccessEntry::Kind::Other)
            continue;
        bool applies = IsStandardUserGroup(entry.sid);
        if (entry.sid == kOwnerRights) {
            ownerRightsListed = true;
            applies = ownedByStandardUsers;
        }
        if (!applies)
            continue;
        if (entry.kind == AccessEntry::Kind::Allow)
            granted |= entry.mask & ~denied;
        else
            denied |= entry.mask & ~granted;
    }
    // An owner may always read and change the access list, whatever the list says.
    if (ownedByStandardUsers && !ownerRightsListed)
        granted |= kReadControl | kWriteDac;
    return (granted & kPlantingRights) != 0;
}
