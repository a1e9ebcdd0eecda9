#pragma once

// Whether standard users may plant files in a folder, decided from its owner and access list
// alone. Platform-free: the Win32 side (FolderAccess.h) reads the folder's security into these
// types.

#include <cstdint>
#include <string>
#include <vector>

struct AccessEntry {
    enum class Kind { Allow, Deny, Other };
    Kind kind = Kind::Other;
    std::uint32_t mask = 0;
    std::string sid; // as text: "S-1-1-0"
    bool inheritOnly = false;
};

struct FolderSecurity {
    std::string owner; // SID as text; empty when unknown
    // False for a null access list, which lets everyone do everything; an empty list lets no one.
    bool hasAccessList = true;
    std::vector<AccessEntry> accessList;
};

// Whether a member of the groups every standard user belongs to (Everyone, Authenticated Users,
// Users, Interactive) may add a file or folder, delete what is in the folder, or change its
// access list or owner. Entries are read in order, as the system does: a right denied before it
// is allowed stays denied.
bool StandardUsersMayWrite(const FolderSecurity& folder);
