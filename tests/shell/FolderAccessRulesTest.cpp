/*
 * Tests the decision whether ordinary users can plant something in a folder, made on plain data
 * without touching a disk. Each case gives an owner, whether there is an access list at all, and
 * the entries in order. Entries are weighed from first to last, so a right is settled by the first
 * entry that allows or denies it. Adding files or sub-folders, deleting contents, changing the
 * list and taking ownership each count as writing.
 */
#include "FolderAccessRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char kEveryone[] = "S-1-1-0";
constexpr char kAuthenticatedUsers[] = "S-1-5-11";
constexpr char kUsers[] = "S-1-5-32-545";
constexpr char kInteractive[] = "S-1-5-4";
constexpr char kAdministrators[] = "S-1-5-32-544";
constexpr char kSystem[] = "S-1-5-18";
// An entry for this identity replaces the right to change the list that an owner otherwise has
// without any entry.
constexpr char kOwnerRights[] = "S-1-3-4";
constexpr char kSomeUser[] = "S-1-5-21-1-2-3-1001";

constexpr std::uint32_t kFullControl = 0x1f01ff;
// Full control less 0x40 (delete what is inside), 0x40000 (change the list) and 0x80000 (take
// ownership): 0x1f01ff - 0xc0040 = 0x1301bf. It still holds 0x2 and 0x4, so it counts as writing.
constexpr std::uint32_t kModify = 0x1301bf;
// Holds none of 0x2, 0x4, 0x40, 0x40000 and 0x80000, so it does not count as writing.
constexpr std::uint32_t kReadAndExecute = 0x1200a9;

AccessEntry Allow(const char* sid, std::uint32_t mask)
{
    return {AccessEntry::Kind::Allow, mask, sid, false};
}
AccessEntry Deny(const char* sid, std::uint32_t mask)
{
    return {AccessEntry::Kind::Deny, mask, sid, false};
}
// Takes its entry by value, so the entry passed in keeps its own flag.
AccessEntry InheritOnly(AccessEntry entry)
{
    entry.inheritOnly = true;
    return entry;
}
AccessEntry OtherKind(const char* sid, std::uint32_t mask)
{
    return {AccessEntry::Kind::Other, mask, sid, false};
}

// What an installer gives the folder: administrators and the system everything, users read.
const std::vector<AccessEntry> kInstalled = {Allow(kSystem, kFullControl),
                                             Allow(kAdministrators, kFullControl),
                                             Allow(kUsers, kReadAndExecute)};

// The additions go after the installed entries. Those hold no denials, so they cannot take away
// what an added entry grants.
std::vector<AccessEntry> InstalledPlus(const std::vector<AccessEntry>& more)
{
    std::vector<AccessEntry> list = kInstalled;
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

struct Case {
    const char* what;
    FolderSecurity folder;
    bool writable;
};

} // namespace

TEST(StandardUsersMayWrite, DecidesFromOwnerAndOrderedEntries)
{
    // No list at all grants everything, while an empty list grants nothing. Where Everyone is
    // first denied 0x2 and users are then allowed 0x2 | 0x4, the right 0x4 remains and the folder
    // is writable. With the grant of 0x2 first, the later denial changes nothing. An owner that is
    // the users group can change the list even if no entry says so, unless an owner rights entry
    // limits it.
    const Case cases[] = {
        {"installed", {kAdministrators, true, kInstalled}, false},
        {"null list", {kAdministrators, false, {}}, true},
        {"empty list", {kAdministrators, true, {}}, false},
        {"everyone may add a file",
         {kAdministrators, true, InstalledPlus({Allow(kEveryone, 0x2)})},
         true},
        {"authenticated users may modify (a folder made below C:\\)",
         {kSomeUser, true, InstalledPlus({Allow(kAuthenticatedUsers, kModify)})},
         true},
        {"users may add a sub-folder",
         {kAdministrators, true, InstalledPlus({Allow(kUsers, 0x4)})},
         true},
        {"interactive may write (generic)",
         {kAdministrators, true, InstalledPlus({Allow(kInteractive, 0x40000000)})},
         true},
        {"everyone has every right (generic)",
         {kAdministrators, true, {Allow(kEveryone, 0x10000000)}},
         true},
        {"users may delete what is inside",
         {kAdministrators, true, InstalledPlus({Allow(kUsers, 0x40)})},
         true},
        {"users may change the list",
         {kAdministrators, true, InstalledPlus({Allow(kUsers, 0x40000)})},
         true},
        {"users may take ownership",
         {kAdministrators, true, InstalledPlus({Allow(kUsers, 0x80000)})},
         true},
        {"users may only change attributes and extended attributes",
         {kAdministrators, true, InstalledPlus({Allow(kUsers, 0x100 | 0x10)})},
         false},
        {"one named user, not a group of every user",
         {kAdministrators, true, InstalledPlus({Allow(kSomeUser, kFullControl)})},
         false},
        {"a denial first wins",
         {kAdministrators, true, {Deny(kEveryone, 0x2 | 0x4), Allow(kUsers, 0x2 | 0x4)}},
         false},
        {"a denial after the grant is too late",
         {kAdministrators, true, {Allow(kUsers, 0x2), Deny(kEveryone, 0x2)}},
         true},
        {"a denial of some rights leaves the others",
         {kAdministrators, true, {Deny(kEveryone, 0x2), Allow(kUsers, 0x2 | 0x4)}},
         true},
        {"inherit-only entries apply to what is created inside",
         {kAdministrators, true, InstalledPlus({InheritOnly(Allow(kAuthenticatedUsers, kModify))})},
         false},
        {"entries of other kinds are not read",
         {kAdministrators, true, InstalledPlus({OtherKind(kUsers, kFullControl)})},
         false},
        {"owned by users: the owner may change the list", {kUsers, true, kInstalled}, true},
        {"owned by users, owner rights limited to reading",
         {kUsers, true, InstalledPlus({Allow(kOwnerRights, kReadAndExecute)})},
         false},
        {"owner rights of an administrator owner",
         {kAdministrators, true, InstalledPlus({Allow(kOwnerRights, kFullControl)})},
         false},
        {"owner unknown", {"", true, kInstalled}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandardUsersMayWrite(c.folder), c.writable) << c.what;
}
